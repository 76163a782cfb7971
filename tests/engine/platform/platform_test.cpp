/*
 * Checks the platform kind, the quit flag and above all how links are opened. In record mode an
 * accepted link is listed and logged; with Platform(false) it is handed to an xdg-open process
 * found through PATH. The fixture can put a script of that name first on PATH, which writes its
 * argument count and first argument to files. The opener runs on its own, so tests wait until it
 * has been collected before they read those files or the log.
 */
#include "engine/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "engine/log.h"

namespace {

namespace fs = std::filesystem;
using sk::Platform;
using sk::PlatformKind;

// A unique temporary directory, and PATH restored afterwards.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, and it then holds the directory's real name.
        std::string pattern = (fs::temp_directory_path() / "sk-platform-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        sk::log().setCapture(true);
        sk::log().clearCapture();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a changed PATH would otherwise reach
        // the tests that run afterwards.
        setenv("PATH", savedPath_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // An opener that records how many arguments it got and the first one,
    // then exits with `exitCode`.
    void installFakeOpener(int exitCode = 0) {
        fs::path script = dir_ / "xdg-open";
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "printf '%s' \"$#\" > '" << (dir_ / "argc").string() << "'\n"
            << "printf '%s' \"$1\" > '" << (dir_ / "arg1").string() << "'\n"
            << "exit " << exitCode << "\n";
        // Closing flushes the script, and Linux refuses to execute a file that is still open for
        // writing.
        out.close();
        fs::permissions(script, fs::perms::owner_all);
        // The system directories stay on PATH so that, were a shell to run the
        // link, its `touch` would be found and leave a file behind.
        setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
    }

    // Collects finished openers about every 5 ms until none are left. After 20 seconds it returns
    // false, so a stuck opener fails the test instead of hanging it.
    static bool waitForOpeners(Platform& p) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (p.runningOpeners() > 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            p.collectFinishedOpeners();
        }
        return true;
    }

    // A missing file reads as an empty string, so an opener that did not run fails the comparison
    // with the expected text.
    std::string readFile(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string savedPath_;
};

TEST_F(PlatformTest, KindIsADeviceUnlessADebugOptionAsks) {
    Platform p;
    EXPECT_EQ(p.kind(), PlatformKind::Device);
    p.setKind(PlatformKind::Editor);
    EXPECT_EQ(p.kind(), PlatformKind::Editor);
}

TEST_F(PlatformTest, QuitOnlyRaisesTheFlag) {
    Platform p;
    EXPECT_FALSE(p.quitRequested());
    p.quit();
    EXPECT_TRUE(p.quitRequested());
}

TEST_F(PlatformTest, RecordModeNotesAndLogsLinksWithoutStartingAnything) {
    // Installed so that an opener started by mistake would leave an argc file, which the last
    // check looks for.
    installFakeOpener();
    Platform p;
    ASSERT_TRUE(p.recordsUrls());
    p.openUrl("market://details?id=com.example.game");
    p.openUrl("https://example.com/more apps");
    ASSERT_EQ(p.openedUrls().size(), 2u);
    EXPECT_EQ(p.openedUrls()[1], "https://example.com/more apps");
    EXPECT_TRUE(sk::log().contains("Opening URL: market://details?id=com.example.game"));
    EXPECT_EQ(p.runningOpeners(), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "argc"));
}

TEST_F(PlatformTest, LinksOutsideTheKnownSchemesAreRefusedBeforeTheOpener) {
    installFakeOpener();
    // The leading dashes could be taken as options by an opener. The last link passes its length,
    // 11, because the string would otherwise end at the zero byte after the a.
    const std::string refused[] = {
        "", "-h", "--help", "file:///etc/passwd", "javascript:alert(1)", "www.example.com",
        " https://example.com", "https://example.com/\nrm", std::string("https://a\0b", 11),
    };
    for (bool record : {true, false}) {
        Platform p(record);
        for (const std::string& url : refused) {
            // Cleared for each link, so the single error counted next belongs to this one.
            sk::log().clearCapture();
            p.openUrl(url);
            EXPECT_EQ(sk::log().count("error: Cannot open URL"), 1u) << "[" << url << "] record=" << record;
        }
        EXPECT_TRUE(p.openedUrls().empty());
        EXPECT_EQ(p.runningOpeners(), 0u);
    }
    // A newline in a refused link is shown escaped, so it cannot forge a line.
    EXPECT_TRUE(sk::log().contains("Cannot open URL https://a\\x00b: "));
    sk::log().clearCapture();
    Platform(true).openUrl("https://example.com/\nrm");
    // The newline appears as the four characters \x0a, directly followed by the link's remaining
    // rm.
    EXPECT_TRUE(sk::log().contains("Cannot open URL https://example.com/\\x0arm: "));
    EXPECT_FALSE(fs::exists(dir_ / "argc"));
}

TEST_F(PlatformTest, MissingOpenerLogsAnErrorAndTheGameGoesOn) {
    setenv("PATH", dir_.c_str(), 1);  // an empty directory
    Platform p(false);
    p.openUrl("https://example.com/rate");
    // Waiting first covers a failure reported at the start as well as one found when the child is
    // collected.
    ASSERT_TRUE(waitForOpeners(p));
    EXPECT_EQ(sk::log().count("error: Cannot open URL https://example.com/rate: "), 1u);
    EXPECT_TRUE(sk::log().contains("xdg-open"));
    p.quit();
    EXPECT_TRUE(p.quitRequested());
}

TEST_F(PlatformTest, ShellCharactersInALinkReachTheOpenerAsOneArgument) {
    installFakeOpener();
    std::string d = dir_.string();
    // If a shell parsed this link, the substitutions, separators or redirection could create one
    // of the PWNED files, and the spaces and quotes would split it into several arguments.
    std::string url = "https://example.com/$(touch " + d + "/PWNED);touch " + d + "/PWNED2 'a b' \"x\" `touch " +
                      d + "/PWNED3` & echo >" + d + "/PWNED4 | -n";
    Platform p(false);
    p.openUrl(url);
    ASSERT_TRUE(waitForOpeners(p));
    EXPECT_EQ(readFile(dir_ / "argc"), "1");
    EXPECT_EQ(readFile(dir_ / "arg1"), url);
    for (const char* f : {"PWNED", "PWNED2", "PWNED3", "PWNED4"}) EXPECT_FALSE(fs::exists(dir_ / f)) << f;
    EXPECT_FALSE(sk::log().contains("error:"));
}

TEST_F(PlatformTest, AFailingOpenerIsReportedWhenCollected) {
    installFakeOpener(3);
    Platform p(false);
    p.openUrl("https://example.com/fails");
    // The opener starts normally here, so its failure shows only in the exit code 3, known once it
    // has been collected.
    ASSERT_TRUE(waitForOpeners(p));
    EXPECT_TRUE(sk::log().contains("error: Cannot open URL https://example.com/fails: the URL opener (xdg-open) failed (exit code 3)"));
}

}  // namespace
