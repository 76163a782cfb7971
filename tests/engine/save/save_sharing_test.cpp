// One save, several copies of the game: only the copy that holds the save's
// lock writes it; another says so and plays on in memory. Temporary files
// never collide, a killed run's leftovers are cleared, and a save reached
// through a symbolic link keeps its link.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/save_store.h"
#include "save/save_file.h"
#include "save_fixture.h"

namespace {

using sk::SaveStore;
namespace fs = std::filesystem;

class SaveSharingTest : public sktest_save::SaveDirTest {
protected:
    size_t inUseLines() const { return sk::log().count("is in use by another copy of the game"); }
    // Everything in the directory but the save itself and its lock file.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (auto& n : entries())
            if (n != "save.json" && n != "save.json.lock") out.push_back(n);
        return out;
    }
};

TEST_F(SaveSharingTest, SecondStoreOnOneSaveKeepsItsProgressInMemory) {
    const std::string path = savePath();
    SaveStore first(path);
    EXPECT_TRUE(first.writesToDisk());
    first.setInt("UserCash", 700);
    first.flushAndWait();
    const std::string onDisk = readFile(path);
    {
        SaveStore second(path);
        EXPECT_FALSE(second.writesToDisk());
        ASSERT_EQ(inUseLines(), 1u);
        EXPECT_TRUE(sk::log().contains("save store: " + path +
                                       " is in use by another copy of the game; this copy keeps its "
                                       "progress in memory only"));
        EXPECT_EQ(second.getInt("UserCash"), 700);  // it starts from the saved progress
        second.setInt("UserCash", 1);
        second.setInt("CurrentLevel", 5);
        second.tick(0.0);
        second.tick(10.0);
        second.flushAndWait();
        EXPECT_EQ(second.getInt("UserCash"), 1);
    }
    EXPECT_EQ(readFile(path), onDisk);
    EXPECT_TRUE(leftovers().empty());

    // The owner goes on saving; once it is gone the next store owns the save.
    first.setInt("UserCash", 800);
    first.flushAndWait();
    EXPECT_EQ(SaveStore(path).getInt("UserCash"), 800);
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SaveSharingTest, LockIsReleasedWhenTheOwnerEndsOrIsKilled) {
    const std::string path = savePath();
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "quits");
        sk::log().clearCapture();
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            int code = 0;
            {
                SaveStore store(path);
                store.setInt("Owner", killed ? 2 : 1);
                store.flushAndWait();
                char c = store.writesToDisk() ? 'y' : 'n';
                if (::write(ready[1], &c, 1) != 1) code = 98;
                if (::read(go[0], &c, 1) != 1) code = 97;
                store.setInt("Written", 1);
            }
            ::_exit(code);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        {
            SaveStore other(path);
            EXPECT_FALSE(other.writesToDisk());
            EXPECT_EQ(inUseLines(), 1u);
            EXPECT_EQ(other.getInt("Owner"), killed ? 2 : 1);
            other.setInt("Owner", 9);
        }
        int status = 0;
        if (killed) {
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
        } else {
            ASSERT_EQ(::write(go[1], "g", 1), 1);
        }
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(ready[0]);
        ::close(go[1]);
        if (!killed) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        SaveStore next(path);
        EXPECT_TRUE(next.writesToDisk());
        EXPECT_EQ(inUseLines(), 1u);
        EXPECT_EQ(next.getInt("Owner"), killed ? 2 : 1);
        EXPECT_EQ(next.getInt("Written"), killed ? 0 : 1);
        EXPECT_EQ(errorLines(), 0u);
    }
}

TEST_F(SaveSharingTest, BrokenSaveHeldByAnotherCopyIsLeftInPlace) {
    const std::string path = savePath();
    SaveStore owner(path);
    writeFile(path, "{ edited by hand and broken");
    {
        SaveStore other(path);
        ASSERT_EQ(errorLines(), 1u);
        EXPECT_TRUE(sk::log().contains("left it in place"));
    }
    EXPECT_EQ(readFile(path), "{ edited by hand and broken");
    EXPECT_TRUE(entries("save.json.corrupt-").empty());
}

// Two writers of one save at once, as on a file system where the lock does not
// work: each write must still land whole, and none may fail.
TEST_F(SaveSharingTest, ConcurrentWritersNeverShareATemporaryFile) {
    const std::string path = savePath();
    const std::string texts[2] = {std::string(20000, 'a'), std::string(30000, 'b')};
    int failures[2] = {0, 0};
    auto writeMany = [&](int w) {
        for (int i = 0; i < 150; ++i)
            if (!sk::writeSaveFileAtomically(path, texts[w]).empty()) ++failures[w];
    };
    std::thread a(writeMany, 0), b(writeMany, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures[0] + failures[1], 0);
    std::string last = readFile(path);
    EXPECT_TRUE(last == texts[0] || last == texts[1]) << last.size() << " bytes";
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SaveSharingTest, FailedWriteLeavesNoTemporaryFile) {
    const std::string path = savePath();
    SaveStore store(path);
    // A directory that is not empty cannot be renamed over.
    fs::create_directory(path);
    writeFile(path + "/inside", "x");
    store.setInt("UserCash", 5);
    store.flushAndWait();
    EXPECT_EQ(errorLines(), 1u);
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

TEST_F(SaveSharingTest, TemporariesOfAKilledRunAreRemovedByTheNextOwnerOnly) {
    const std::string path = savePath();
    const std::vector<std::string> stale = {"save.json.Ab3xY9.tmp", "save.json.000000.tmp", "save.json.tmp"};
    const std::vector<std::string> kept = {"save.json.notes", "save.json.Ab3xY.tmp", "save.json.Ab3-Y9.tmp",
                                           "other.json.Ab3xY9.tmp", "save.json.corrupt-1"};
    {
        SaveStore seed(path);
        seed.setInt("UserCash", 40);
    }
    for (auto& n : stale) writeFile(file(n), "{\"format\": \"skarrowdelve-save\", \"ver");
    for (auto& n : kept) writeFile(file(n), "not ours");
    fs::create_directory(file("save.json.Zz9Zz9.tmp"));  // not a file a save made
    {
        // While a live copy holds the save, its temporaries are its own business.
        SaveStore owner(path);
        for (auto& n : stale) writeFile(file(n), "being written");
        SaveStore other(path);
        for (auto& n : stale) EXPECT_TRUE(fs::exists(file(n))) << n;
        for (auto& n : stale) fs::remove(file(n));
    }
    for (auto& n : stale) writeFile(file(n), "left by a killed run");
    SaveStore next(path);
    EXPECT_EQ(next.getInt("UserCash"), 40);
    for (auto& n : stale) EXPECT_FALSE(fs::exists(file(n))) << n;
    for (auto& n : kept) EXPECT_EQ(readFile(file(n)), "not ours") << n;
    EXPECT_TRUE(fs::is_directory(file("save.json.Zz9Zz9.tmp")));
    // Once by the first owner above, once now.
    EXPECT_EQ(sk::log().count("removed 3 temporary file(s)"), 2u);
    EXPECT_EQ(errorLines(), 0u);
}

struct LinkCase {
    const char* name;
    std::string linkTarget;  // as written in the link; relative to the save's directory
    std::string realFile;    // where the data must land, relative to the test directory
    bool chain = false;      // the link points at a second link to the file
};

TEST_F(SaveSharingTest, SymlinkedSaveStaysALink) {
    const std::vector<LinkCase> cases = {
        {"relative", "real/data.json", "real/data.json"},
        {"absolute", "", "abs/data.json"},
        {"to a file not made yet", "fresh/data.json", "fresh/data.json"},
        {"through a second link", "hop.json", "chain/data.json", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caseDir = file("case" + std::to_string(n++));
        fs::create_directories(caseDir);
        const std::string real = caseDir + "/" + c.realFile;
        fs::create_directories(fs::path(real).parent_path());
        const bool fresh = c.realFile.starts_with("fresh/");
        if (!fresh) writeFile(real, "{\"format\": \"skarrowdelve-save\", \"version\": 1, \"ints\": {\"UserCash\": 3}}");
        const std::string path = caseDir + "/save.json";
        if (c.chain) {
            fs::create_symlink("chain/data.json", caseDir + "/hop.json");
            fs::create_symlink(c.linkTarget, path);
        } else {
            fs::create_symlink(c.linkTarget.empty() ? real : c.linkTarget, path);
        }
        {
            SaveStore store(path);
            EXPECT_EQ(store.getInt("UserCash"), fresh ? 0 : 3);
            store.setInt("UserCash", 12);
            store.flushAndWait();
            EXPECT_TRUE(fs::is_symlink(path));
            store.setInt("UserCash", 13);
            store.flushAndWait();
        }
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
        EXPECT_EQ(SaveStore(path).getInt("UserCash"), 13);
        // The lock sits next to the file, so every link to it shares one.
        EXPECT_TRUE(fs::exists(real + ".lock"));
        EXPECT_FALSE(fs::exists(path + ".lock"));
    }
    EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
