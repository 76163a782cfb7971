// The scene files' tokenizer builds the tree the general parser builds, and a
// text it leaves to the general parser still reads or fails as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scenefile/json_scan.h"
#include "scenefile/json_tree.h"

namespace {

using sk::scenefile::JsonTree;
using sk::scenefile::JType;
using sk::scenefile::JValue;

// Same type, value and shape, keys in the same order.
void expectSame(const JValue& a, const JValue& b, const std::string& at) {
    // Stops this call when the types differ, because the accessors below are chosen by a's type
    // and used on b too. The caller still goes on to the next sibling.
    ASSERT_EQ(a.type(), b.type()) << at;
    switch (a.type()) {
        case JType::Bool: EXPECT_EQ(a.boolean(), b.boolean()) << at; break;
        case JType::Int: EXPECT_EQ(a.integer(), b.integer()) << at; break;
        case JType::Unsigned: EXPECT_EQ(a.unsignedInteger(), b.unsignedInteger()) << at; break;
        case JType::Float: {
            // Compares bytes because == would take -0.0 and 0.0 as equal; one of the texts holds
            // -0.0.
            const double x = a.number(), y = b.number();
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << at << ": " << x << " against " << y;
            break;
        }
        case JType::String: EXPECT_EQ(a.str(), b.str()) << at; break;
        case JType::Array:
            // The sizes must match before the loop uses a's indexes on b.
            ASSERT_EQ(a.size(), b.size()) << at;
            for (size_t i = 0; i < a.size(); ++i) expectSame(a[i], b[i], at + "[" + std::to_string(i) + "]");
            break;
        case JType::Object: {
            ASSERT_EQ(a.size(), b.size()) << at;
            EXPECT_EQ(a.duplicateKey(), b.duplicateKey()) << at;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a.members()[i].key, b.members()[i].key) << at;
                // The path grows on the way down, so a mismatch is reported as the text followed
                // by something like ".objects[0].name".
                expectSame(a.members()[i].value, b.members()[i].value, at + "." + std::string(a.members()[i].key));
            }
            break;
        }
        // Null has a single value, so the type check has already settled it.
        case JType::Null: break;
    }
}

TEST(SceneJsonTokenizer, TakesWhatTheGeneralParserTakesIntoTheSameTree) {
    using namespace std::string_literals;
    // The long integers sit on both sides of the 64-bit limits: 9223372036854775807 is the largest
    // signed value, 18446744073709551615 the largest unsigned one, and each is followed by its
    // successor. The last text needs the s suffix, or it would end at its NUL and lose the
    // trailing bytes.
    const std::string texts[] = {
        R"({ "objects": [ { "name": "Bus", "layer": 3, "active": false, "tag": null } ] })",
        "\xEF\xBB\xBF { \"byte order mark\": true }",
        "[1, -0, -0.0, 0.5, 2.5e2, 1E-3, 12.25, 3.141592653589793, 0.1, 1e22, 1e23, 123456789012345678]",
        "[9223372036854775807, 9223372036854775808, 18446744073709551615, 18446744073709551616,"
        " -9223372036854775808, -9223372036854775809, 123456789012345678901234567890]",
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude8c", "Zoë 🚌 €", "", "\u0000"])",
        "{ \"a\": 1, \"b\": { \"a\": 2 }, \"a\": 3 }",
        " \t\r\n{}\n ",
        "\"a string alone\"",
        "{\"the end\": 1}\0trailing bytes after a NUL"s,  // the general parser stops at a NUL
    };
    for (const std::string& text : texts) {
        JsonTree fast, general;
        std::string error;
        // Calls the tokenizer directly, since going through parseJson could hide a refusal behind
        // the general parser and compare that parser with itself.
        ASSERT_TRUE(sk::scenefile::scanJson(text, fast)) << text;
        ASSERT_TRUE(sk::scenefile::parseJsonGeneral(text, general, error)) << text << ": " << error;
        expectSame(fast.root, general.root, text);
    }
}

TEST(SceneJsonTokenizer, LeavesRefusalsAndRareNumbersToTheGeneralParser) {
    struct Case {
        const char* text;
        const char* error;  // empty: the general parser reads it
    };
    // Columns count from 1: in the first text the brace after the comma is the ninth character.
    // 1e400 is too large for a double and is refused, while 1e-400 is merely too small and is
    // read.
    const Case cases[] = {
        {"{\"a\": 1,}", "line 1, column 9: syntax error"},
        {"{\n  \"a\": 1e400}", "line 2, column 8: number overflow parsing '1e400'"},
        {"[\"\xC3\"]", "ill-formed UTF-8 byte"},
        {"[\"\\ud800\"]", "syntax error"},
        {"[01]", "syntax error"},
        {"", "line 1, column 1: syntax error"},
        {"[1e-400, 4.9e-324]", ""},
    };
    for (const Case& c : cases) {
        JsonTree viaReader, general;
        std::string error, generalError;
        // This is the whole reader, fallback included, so its result and its error text must equal
        // those of the general parser called alone.
        const bool read = sk::scenefile::parseJson(c.text, viaReader, error);
        const bool generalRead = sk::scenefile::parseJsonGeneral(c.text, general, generalError);
        EXPECT_EQ(read, generalRead) << c.text;
        EXPECT_EQ(error, generalError) << c.text;
        if (*c.error) {
            EXPECT_FALSE(read) << c.text;
            // The table may give only part of the message; the comparison above already covers the
            // full text.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        } else {
            ASSERT_TRUE(read) << c.text << ": " << error;
            expectSame(viaReader.root, general.root, c.text);
        }
    }
}

}  // namespace
