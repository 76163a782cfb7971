// The advert settings file: where it lives, what it may say, and what a broken
// one gives.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "ads_fixture.h"

namespace {

using adstest::AdsTest;
using ads::AdSettings;

// Binary mode keeps the bytes as given, so the size in the message is exact. The temporary stream
// closes at the end of the statement, so the file is complete before anything loads it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one test and puts it back afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may not survive setenv. had_
        // tells a variable that was empty from one that was not set.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        // A null value removes the variable for the length of the test.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST_F(AdsTest, TheSettingsFileLivesInTheUsersConfigDirectory) {
    {
        EnvVar xdg("XDG_CONFIG_HOME", "/somewhere/config");
        EXPECT_EQ(AdSettings::defaultPath(), "/somewhere/config/skarrowdelve/ads.json");
    }
    EnvVar home("HOME", "/home/player");
    // The XDG rules require an absolute path, so the relative one is ignored and the path falls
    // back to .config under HOME.
    EnvVar xdg("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(AdSettings::defaultPath(), "/home/player/.config/skarrowdelve/ads.json");
}

TEST_F(AdsTest, AMissingFileGivesTheDefaultsAndAFileItsValues) {
    // Starts with text in it, so the check below shows that load empties the string when there is
    // nothing to report.
    std::string error = "untouched";
    const AdSettings none = AdSettings::load(world.dir().file("absent.json"), &error);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(none.fill);
    EXPECT_EQ(none.interstitialSeconds, 5.0f);
    EXPECT_EQ(none.rewardedSeconds, 15.0f);

    const std::string path = world.dir().file("ads.json");
    writeFile(path, R"({"fill": true, "interstitialSeconds": 1, "rewardedSeconds": 2.5, "consent": "later"})");
    // Attaching the same engine again, this time with a path, replaces its settings with those of
    // the file.
    service.attach(engine(), path);
    EXPECT_EQ(service.settings().rewardedSeconds, 2.5f);
    // An unknown field only brings a warning; the known fields beside it still apply.
    EXPECT_TRUE(world.logged("warning: ads: " + path + ": unknown field 'consent' is ignored"));
    service.ShowInterstitialAd(noteInterstitial());
    // 1.05 s is just past the file's 1 s and far short of the default 5 s, so a callback by now
    // proves which length was used.
    engine().runSeconds(1.05f);
    EXPECT_EQ(seen.size(), 1u) << "the file's interstitial length is used";

    writeFile(path, R"({"fill": false})");
    service.attach(engine(), path);
    service.ShowInterstitialAd(noteInterstitial());
    EXPECT_FALSE(script.isShowing());
}

TEST_F(AdsTest, ABrokenFileIsReportedOnceByNameAndTheDefaultsAreUsed) {
    struct Case {
        std::string text;
        // The message as it follows the file name, compared only from its start, so a shorter text
        // leaves the parser's own wording open.
        const char* problem;
    };
    // The cases go from bad syntax and wrong types to values out of range, a repeated key, deep
    // nesting and size. The last one holds 70 * 1024 = 71680 spaces, past the limit of 64 * 1024 =
    // 65536, and is reported for its size, not for its syntax.
    const Case cases[] = {
        {R"({"fill": tru})", "it is not valid JSON (line 1, column 13: syntax error"},
        {"", "it is not valid JSON"},
        {R"([1, 2])", "it must hold one JSON object"},
        {R"({"fill": 1})", "field 'fill' must be true or false"},
        {R"({"rewardedSeconds": -3})", "field 'rewardedSeconds' must be a number of seconds above 0 and at most 600 (found -3)"},
        {R"({"interstitialSeconds": "5"})", "field 'interstitialSeconds' must be a number"},
        {R"({"interstitialSeconds": 1e9})", "field 'interstitialSeconds' must be a number"},
        {R"({"rewardedSeconds":6e-52})", "field 'rewardedSeconds' must be a number of seconds above 0 and at most 600"},
        // Numbers past a double once aborted every start; a repeated key kept its last value silently.
        {R"({"rewardedSeconds":1e400})", "it is not valid JSON (line 1, column 20: number overflow parsing '1e400')"},
        {R"({"rewardedSeconds":1e309})", "it is not valid JSON (line 1, column 20: number overflow"},
        {R"({"rewardedSeconds":-1e400})", "it is not valid JSON (line 1, column 20: number overflow"},
        {R"({"fill": false, "fill": true})", "it is not valid JSON (key 'fill' appears twice)"},
        {R"({"fill": {"a": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}})",
         "it is not valid JSON (at fill.a"},
        {std::string(70 * 1024, ' ').c_str(), "is 71680 bytes, larger than the 64 KiB"},
    };
    const std::string path = world.dir().file("ads.json");
    for (const Case& c : cases) {
        // Cut to 80 characters so that the 70 KiB case does not flood a failure message.
        SCOPED_TRACE(c.text.substr(0, 80));
        writeFile(path, c.text);
        // Each case uses the same path, so without this the count below would include the reports
        // of earlier cases.
        sk::log().clearCapture();
        std::string error;
        const AdSettings s = AdSettings::load(path, &error);
        EXPECT_EQ(error.rfind("ads: " + path + ": " + c.problem, 0), 0u) << error;
        EXPECT_NE(error.find("using the default advert settings"), std::string::npos);
        EXPECT_EQ(world.loggedCount("error: ads: " + path), 1u);
        EXPECT_TRUE(s.fill);
        EXPECT_EQ(s.interstitialSeconds, 5.0f);
        EXPECT_EQ(s.rewardedSeconds, 15.0f);
    }
}

TEST_F(AdsTest, OnlyARegularFileIsReadAndAFileAskedForMustExist) {
    sktest::TempDir& dir = world.dir();
    // Nothing ever writes to this FIFO, so an ordinary open for reading would block; that the test
    // finishes at all is part of the check.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    // The two links name each other, so following either one never arrives at a file.
    ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {dir.file("fifo"), "is a FIFO, not a regular file"},  // once hung the start for ever
        {"/dev/zero", "is a character device, not a regular file"},  // once grew without bound
        {dir.file("folder"), "is a directory, not a regular file"},
        {dir.file("loop-a"), "the path is a loop of symbolic links"},
        {dir.file("absent.json"), "there is no such file"},  // named with --ads, so it must be there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        sk::log().clearCapture();
        std::string error;
        // The third argument says that the file was asked for, which turns its absence from a
        // silent default into an error.
        const AdSettings s = AdSettings::load(c.path, &error, true);
        // Compared whole, unlike the broken-file cases, since no parser wording is involved.
        EXPECT_EQ(error, "ads: " + c.path + ": " + c.problem + "; using the default advert settings");
        EXPECT_EQ(world.loggedCount("error: ads: " + c.path), 1u);
        EXPECT_EQ(s.rewardedSeconds, 15.0f);
    }
    // The default file, not asked for, may be absent without a word.
    std::string error = "x";
    AdSettings::load(dir.file("absent.json"), &error);
    EXPECT_EQ(error, "");
}

}  // namespace
