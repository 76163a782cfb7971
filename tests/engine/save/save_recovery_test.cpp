// A broken save never stops the game: it is set aside with one error line and
// play starts from defaults; a save that cannot be written is reported once
// and kept in memory.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/save_store.h"
#include "save_fixture.h"

namespace {

using sk::SaveStore;

// Puts damaged, misplaced, unreadable or hand-edited saves on disk, opens a SaveStore on each and
// checks the values it gives, the captured error lines and what the directory holds afterwards.
// Captured lines pile up across every store in a test; only the broken-files test clears them,
// once for each case, so elsewhere the counts are running totals. Where a second store must read
// what the first saved, the first usually leaves its scope beforehand. The last test blocks the
// writes instead of the load and follows one store through failure, recovery and a second failure.
class SaveRecoveryTest : public sktest_save::SaveDirTest {
protected:
    // Copies the matching lines in captured order, so a test can look inside the text;
    // errorLines() in the other tests gives only their number.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : sk::log().captured())
            if (l.starts_with("error: ")) out.push_back(l);
        return out;
    }
};

const std::string kGoodSave =
    "{\"format\": \"skarrowdelve-save\", \"version\": 1, "
    "\"ints\": {\"UserCash\": 1500, \"CurrentLevel\": 4}, \"floats\": {\"Time\": 12.5}}";

// The content is a std::string because one case carries a NUL byte, which a plain C string would
// end at.
struct BrokenCase {
    const char* name;
    std::string content;
    const char* problem;  // part of the error line
};

std::vector<BrokenCase> brokenCases() {
    // Leaves the object open after a comma, so a case that uses it must add at least one member
    // and the closing brace.
    std::string header = "{\"format\": \"skarrowdelve-save\", \"version\": 1, ";
    // The near pairs matter. 1e39 fits a double but not a float, whose largest value is about
    // 3.4e38, so it parses and then fails as a float; 1e999 overflows even a double and fails as
    // JSON. 3000000000 is past the 32-bit limit of 2147483647. The binary case gives its length by
    // hand to get past the NUL: four escaped bytes, seven letters and the literal's own terminator
    // make 12.
    return {
        {"garbage", "this is not a save file\n", "not valid JSON"},
        {"binary", std::string("\xff\xfe\0\x01garbage", 12), "not valid JSON"},
        {"truncated", kGoodSave.substr(0, kGoodSave.size() / 2), "not valid JSON"},
        {"empty", "", "empty"},
        {"only whitespace", "  \n", "not valid JSON"},
        {"top level array", "[1, 2, 3]", "top level is an array"},
        {"another format", "{\"format\": \"something-else\", \"version\": 1}", "not a skarrowdelve save"},
        {"newer version", "{\"format\": \"skarrowdelve-save\", \"version\": 2}", "version 2"},
        {"version as text", "{\"format\": \"skarrowdelve-save\", \"version\": \"1\"}", "\"version\""},
        {"int as string", header + "\"ints\": {\"UserCash\": \"lots\"}}", "\"ints\".\"UserCash\" is the string \"lots\""},
        {"int too large", header + "\"ints\": {\"UserCash\": 3000000000}}", "not a 32-bit integer"},
        {"int with fraction", header + "\"ints\": {\"CurrentLevel\": 1.5}}", "not a 32-bit integer"},
        {"int as null", header + "\"ints\": {\"CurrentLevel\": null}}", "not a 32-bit integer"},
        {"ints as array", header + "\"ints\": [1, 2]}", "\"ints\" is an array"},
        {"float as object", header + "\"floats\": {\"Time\": {\"s\": 1}}}", "\"floats\".\"Time\" is an object"},
        {"float as word", header + "\"floats\": {\"Time\": \"fast\"}}", "not a float"},
        {"float out of range", header + "\"floats\": {\"Time\": 1e39}}", "not a float"},
        {"float overflowing double", header + "\"floats\": {\"Time\": 1e999}}", "not valid JSON"},
        {"key given twice", header + "\"ints\": {\"UserCash\": 5, \"UserCash\": 900000}}", "'UserCash' appears twice"},
        {"deep nesting, cut off", std::string(200000, '['), "not valid JSON"},
        {"deep nesting as a value",
         header + "\"ints\": {\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}}",
         "nested deeper than 64 levels"},
    };
}

TEST_F(SaveRecoveryTest, BrokenFilesAreSetAsideAndPlayStartsFresh) {
    int n = 0;
    for (const auto& c : brokenCases()) {
        SCOPED_TRACE(c.name);
        // A directory for each case lets the listing below demand exactly one kept copy, with none
        // from earlier cases mixed in.
        std::string caseDir = file("case" + std::to_string(n++));
        std::filesystem::create_directory(caseDir);
        std::string path = caseDir + "/save.json";
        writeFile(path, c.content);
        // Without this the count of one error would hold for the first case only.
        sk::log().clearCapture();
        {
            SaveStore store(path);
            EXPECT_EQ(store.getInt("UserCash"), 0);
            EXPECT_EQ(store.getInt("CurrentLevel"), 0);
            // A default other than zero shows that the caller's value comes back, not a zero left
            // over from a half-read file.
            EXPECT_EQ(store.getFloat("Time", -1.0f), -1.0f);
            auto errs = errors();
            // Must stop the test on failure, since errs[0] is read next.
            ASSERT_EQ(errs.size(), 1u);
            EXPECT_NE(errs[0].find(path), std::string::npos) << errs[0];
            EXPECT_NE(errs[0].find(c.problem), std::string::npos) << errs[0];
            // Some contents hold a line break, and none of it may split the error line.
            EXPECT_EQ(errs[0].find('\n'), std::string::npos) << errs[0];

            // The broken file is kept aside, untouched, and named in the line.
            EXPECT_FALSE(std::filesystem::exists(path));
            std::vector<std::string> aside;
            // The lock file beside the save is no kept copy, so it does not count.
            for (const auto& e : std::filesystem::directory_iterator(caseDir))
                if (e.path() != path + ".lock") aside.push_back(e.path());
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(aside[0].starts_with(path + ".corrupt-")) << aside[0];
            EXPECT_NE(errs[0].find(aside[0]), std::string::npos) << errs[0];
            EXPECT_EQ(readFile(aside[0]), c.content);

            // And the next save is a good one.
            store.setInt("UserCash", 100);
        }
        // No flush was requested above: 100 is on disk because the first store saved it before its
        // scope ended.
        EXPECT_EQ(SaveStore(path).getInt("UserCash"), 100);
        EXPECT_EQ(errors().size(), 1u);
    }
}

TEST_F(SaveRecoveryTest, EarlierBrokenCopiesAreNeverOverwritten) {
    const std::string path = savePath();
    const std::vector<std::string> contents = {"first broken", "second broken", "third broken"};
    // Each store is gone before the next broken file is written to the same path, so three
    // set-asides follow closely and each needs a name of its own.
    for (const auto& c : contents) {
        writeFile(path, c);
        SaveStore store(path);
    }
    auto aside = entries("save.json.corrupt-");
    ASSERT_EQ(aside.size(), contents.size());
    std::vector<std::string> kept;
    for (const auto& name : aside) kept.push_back(readFile(file(name)));
    // The order of the names need not be the order in which the files broke, so both lists are
    // sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    auto expected = contents;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(errorLines(), contents.size());
}

TEST_F(SaveRecoveryTest, DirectoryInTheWayIsSetAside) {
    const std::string path = savePath();
    std::filesystem::create_directory(path);
    // The inner file shows later that the directory was moved whole, not emptied or replaced.
    writeFile(path + "/inside", "kept");
    {
        SaveStore store(path);
        ASSERT_EQ(errorLines(), 1u);
        EXPECT_TRUE(sk::log().contains("is a directory"));
        store.setInt("CurrentLevel", 3);
    }
    EXPECT_EQ(SaveStore(path).getInt("CurrentLevel"), 3);
    auto aside = entries("save.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(file(aside[0] + "/inside")), "kept");
}

TEST_F(SaveRecoveryTest, UnreadableFileIsSetAside) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
    const std::string path = savePath();
    writeFile(path, kGoodSave);
    // Only the file loses its permissions. Renaming it needs write access to the directory, which
    // is untouched, so it can still be set aside.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    SaveStore store(path);
    // The file holds 1500, so 0 means that nothing was read from it.
    EXPECT_EQ(store.getInt("UserCash"), 0);
    ASSERT_EQ(errorLines(), 1u);
    EXPECT_TRUE(sk::log().contains("cannot be opened"));
    EXPECT_EQ(entries("save.json.corrupt-").size(), 1u);
}

TEST_F(SaveRecoveryTest, HandWrittenSaveIsAccepted) {
    const std::string path = savePath();
    // Swapped header fields, an unknown "note" key, odd spacing and a float written without a
    // fraction must all pass.
    writeFile(path,
              "\n{ \"version\": 1, \"format\": \"skarrowdelve-save\", \"note\": \"edited by hand\",\n"
              "  \"ints\": { \"UserCash\": -20, \"Controls\": 3 },\n"
              "  \"floats\": { \"Whole\": 7, \"Up\": \"inf\", \"Down\": \"-inf\", \"Odd\": \"nan\", "
              "\"Edge\": 3.4028235e+38 }\n}\n");
    SaveStore store(path);
    EXPECT_EQ(errorLines(), 0u);
    EXPECT_EQ(store.getInt("UserCash"), -20);
    EXPECT_EQ(store.getInt("Controls", 2), 3);
    EXPECT_EQ(store.getFloat("Whole"), 7.0f);
    EXPECT_EQ(store.getFloat("Up"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.getFloat("Down"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(store.getFloat("Odd")));
    // Read as a double, 3.4028235e+38 lies slightly above the largest float and only rounds to it,
    // so a plain comparison of the double with that limit would refuse it.
    EXPECT_EQ(store.getFloat("Edge"), std::numeric_limits<float>::max());
    EXPECT_TRUE(entries("save.json.corrupt-").empty());
}

TEST_F(SaveRecoveryTest, UnwritableSaveIsReportedOnceUntilItWorksAgain) {
    // A plain file where the save's directory should be stops even root.
    const std::string blocker = file("blocked");
    const std::string path = blocker + "/save.json";
    writeFile(blocker, "not a directory");

    SaveStore store(path);
    EXPECT_EQ(errorLines(), 0u);  // nothing to load is no error
    store.setInt("UserCash", 10);
    store.flushAndWait();
    ASSERT_EQ(errorLines(), 1u);
    EXPECT_TRUE(sk::log().contains(path));

    // Retries, on the schedule and on request, stay quiet; the values stay in memory.
    store.tick(0.0);
    // Each round changes the value, from 11 up to 15, and then tries again, so five more failures
    // must add no line.
    for (int i = 1; i <= 5; ++i) {
        store.setInt("UserCash", 10 + i);
        store.tick(i * SaveStore::kFlushInterval);
        store.flushAndWait();
    }
    EXPECT_EQ(errorLines(), 1u);
    EXPECT_EQ(store.getInt("UserCash"), 15);

    // Once the way is clear the retry succeeds without any new change...
    std::filesystem::remove(blocker);
    store.tick(6 * SaveStore::kFlushInterval);
    store.flushAndWait();
    // 15 is the last value set while the way was blocked. The first store is still open, so this
    // one is used for reading only.
    EXPECT_EQ(SaveStore(path).getInt("UserCash"), 15);
    EXPECT_EQ(errorLines(), 1u);

    // ...and a new failure after that is reported again.
    std::filesystem::remove_all(blocker);
    // The successful retry made a directory under the blocker's name, hence remove_all above; a
    // plain file there blocks writing once more.
    writeFile(blocker, "in the way again");
    store.setInt("UserCash", 99);
    store.flushAndWait();
    // One line for each run of failures, not for each failed write.
    EXPECT_EQ(errorLines(), 2u);
    EXPECT_EQ(store.getInt("UserCash"), 99);
}

}  // namespace
