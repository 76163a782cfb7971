// Reading files of outside data: only regular files, only up to the limit,
// and a clear reason naming the path for everything else. A FIFO or a device
// must come back at once (a hang here fails by the test's timeout).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/file_read.h"
#include "engine/json_read.h"
#include "test_world.h"

namespace {

// The temporary stream closes at the end of the statement, so the whole text is in the file before
// a test reads it, and binary mode keeps the byte count equal to text.size().
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileRead, OnlyRegularFilesWithinTheLimitAreRead) {
    sktest::TempDir dir;
    write(dir.file("ok.json"), "{}");
    write(dir.file("empty.json"), "");
    // These two sizes sit on either side of the 100-byte limit used below: 100 bytes are still
    // read, 101 are refused.
    write(dir.file("limit.json"), std::string(100, 'x'));
    write(dir.file("over.json"), std::string(101, 'x'));
    // Nothing writes to this FIFO, so an ordinary blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);
    // Reading /dev/zero reaches no end, so it has to be refused by its file type rather than by
    // its length.
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero").c_str()), 0);
    ASSERT_EQ(::symlink("ok.json", dir.file("link.json").c_str()), 0);
    ASSERT_EQ(::symlink("gone.json", dir.file("dangling").c_str()), 0);
    // A path that goes through a regular file, as ok.json/inner does, counts as missing just like
    // an absent name or a dangling link.
    const struct {
        std::string path;
        sk::FileRead result;
        const char* reason;  // after "<path>: "
        size_t bytes;
    } cases[] = {
        {dir.file("ok.json"), sk::FileRead::Ok, "", 2},
        {dir.file("empty.json"), sk::FileRead::Ok, "", 0},
        {dir.file("limit.json"), sk::FileRead::Ok, "", 100},
        {dir.file("link.json"), sk::FileRead::Ok, "", 2},
        {dir.file("over.json"), sk::FileRead::Failed, "is 101 bytes, larger than the 100 bytes", 0},
        {dir.file("absent.json"), sk::FileRead::Missing, "no such file", 0},
        {dir.file("dangling"), sk::FileRead::Missing, "no such file", 0},
        {dir.file("ok.json/inner"), sk::FileRead::Missing, "no such file", 0},
        {dir.file("fifo"), sk::FileRead::Failed, "is a FIFO, not a regular file", 0},
        {dir.file("folder"), sk::FileRead::Failed, "is a directory", 0},
        {dir.file("loop-a"), sk::FileRead::Failed, "the path is a loop of symbolic links", 0},
        {dir.file("zero"), sk::FileRead::Failed, "is a character device, not a regular file", 0},
        {"/dev/zero", sk::FileRead::Failed, "is a character device, not a regular file", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The old text must not survive a failed read: the Failed and Missing rows expect size 0.
        std::string text = "old", error;
        EXPECT_EQ(sk::readFileLimited(c.path, 100, text, error), c.result);
        EXPECT_EQ(text.size(), c.bytes);
        // Searching with rfind from position 0 can match only at the very start, so a message must
        // begin with the path and reason but may go on after them.
        if (c.result == sk::FileRead::Ok)
            EXPECT_EQ(error, "");
        else
            EXPECT_EQ(error.rfind(c.path + ": " + c.reason, 0), 0u) << error;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_EQ(sk::readFileLimited(dir.file("limit.json"), 100, bytes, error), sk::FileRead::Ok);
    EXPECT_EQ(bytes.size(), 100u);
}

TEST(JsonStrict, WhatTheLibraryWouldTakeSilentlyOrThrowIsRefusedWithAPlace) {
    // The brackets balance, so this is valid JSON and is refused for its 100 levels alone, over
    // the limit of 64.
    std::string deep(100, '[');
    deep += std::string(100, ']');
    // Columns count from 1: in the first row 1e400 starts at column 20, after the brace, the 17
    // characters of the quoted key and the colon. It overflows because the largest double is about
    // 1.8e308.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {R"({"rewardedSeconds":1e400})", "line 1, column 20: number overflow parsing '1e400'"},
        {"{\n  \"a\": 1e309}", "line 2, column 8: number overflow parsing '1e309'"},
        {R"({"a": -1e400})", "number overflow parsing '-1e400'"},
        {R"({"fill": true, "fill": false})", "key 'fill' appears twice"},
        {R"({"tilt": {"deadZone": 1, "deadZone": 2}})", "at tilt: key 'deadZone' appears twice"},
        {R"({"actions": [{"name": "a"}, {"name": "b", "keys": [], "keys": []}]})",
         "at actions[1]: key 'keys' appears twice"},
        {deep, "nested deeper than 64 levels"},
        {"{\"a\": 1,}", "line 1, column 9: syntax error"},
        {"", "line 1, column 1: syntax error"},
        {"{} {}", "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        nlohmann::json j;
        std::string error;
        EXPECT_FALSE(sk::parseJsonStrict(c.text, j, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(j.is_null());
    }
    nlohmann::json j;
    std::string error;
    // Keys must be unique within one object, not across the document, so a and b may return at
    // other depths. 1e308 still fits in a double.
    ASSERT_TRUE(sk::parseJsonStrict(R"({"a": [1, {"b": 2, "c": [true]}], "b": 1e308, "d": {"a": 1}})", j, error))
        << error;
    EXPECT_EQ(j["a"][1]["c"][0], true);
    EXPECT_EQ(j["d"]["a"], 1);
}

}  // namespace
