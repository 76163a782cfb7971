// The command line: every bad value is refused with a reason, never guessed.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/save_store.h"
#include "options.h"

using skapp::parseOptions;

// Each command line gets its own parse, and the ASSERT on options comes before any field is read,
// so a refused line ends the test with its reason instead of reading through an empty result.
TEST(Options, GoodLinesParse) {
    auto r = parseOptions({"--headless", "--scene", "Proving Ground", "--seconds", "2.5", "--save", "/tmp/x.json",
                           "--seed", "42", "--bot", "idle"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->scene, "Proving Ground");
    EXPECT_FLOAT_EQ(r.options->seconds, 2.5f);
    EXPECT_EQ(r.options->savePath, "/tmp/x.json");
    EXPECT_EQ(r.options->seed, 42u);
    EXPECT_EQ(r.options->bot, "idle");
    EXPECT_FLOAT_EQ(r.options->fps, 60) << "the default frame rate";
    EXPECT_TRUE(r.options->settings.empty());
    // This line leaves out the render scale, sun shadows and window size, so one parse checks both
    // the options it gives and the defaults of those it does not.
    auto w = parseOptions({"--gles", "--fullscreen", "--screenshot", "/tmp/s.png", "--frames", "3"});
    ASSERT_TRUE(w.options) << w.error;
    EXPECT_TRUE(w.options->gles);
    EXPECT_TRUE(w.options->fullscreen);
    EXPECT_EQ(w.options->frames, 3);
    EXPECT_FLOAT_EQ(w.options->renderScale, 1) << "the default";
    EXPECT_FALSE(w.options->sunShadows) << "the default";
    EXPECT_EQ(w.options->windowWidth, 1280) << "the default";
    EXPECT_EQ(w.options->windowHeight, 720) << "the default";
    // The last two sizes are the limits named in the refusal text, 320x180 and 7680x4320, so this
    // pins both ends of the range as allowed. The bad lines below step just outside them.
    for (auto [arg, width, height] : {std::tuple{"800x450", 800, 450}, std::tuple{"320x180", 320, 180},
                                      std::tuple{"7680x4320", 7680, 4320}}) {
        auto z = parseOptions({"--window-size", arg, "--screenshot", "/tmp/s.png"});
        ASSERT_TRUE(z.options) << z.error;
        EXPECT_EQ(z.options->windowWidth, width) << arg;
        EXPECT_EQ(z.options->windowHeight, height) << arg;
    }
    auto s = parseOptions({"--render-scale", "0.75", "--sun-shadows"});
    ASSERT_TRUE(s.options) << s.error;
    EXPECT_FLOAT_EQ(s.options->renderScale, 0.75f);
    EXPECT_TRUE(s.options->sunShadows);
}

TEST(Options, BadLinesAreRefusedWithTheReason) {
    // Each entry pairs a command line with text its error must contain. The limits are probed from
    // just outside: width 319 is one below the smallest, height 4321 one above the largest. 1e999
    // is too large for a double and 99999999999 does not fit 32 bits, so both must be refused
    // rather than wrapped or clamped. An upper-case X does not count as the size separator.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--seconds"}, "--seconds needs"},
        {{"--seconds", "abc"}, "--seconds needs"},
        {{"--seconds", "-1"}, "--seconds needs"},
        {{"--seconds", "1e999"}, "--seconds needs"},
        {{"--seconds", "nan"}, "--seconds needs"},
        {{"--seed", "-3"}, "--seed needs"},
        {{"--seed", "99999999999"}, "--seed needs"},
        {{"--seed", "12x"}, "--seed needs"},
        {{"--scene", ""}, "--scene needs"},
        {{"--frames", "0"}, "--frames needs"},
        {{"--save"}, "--save needs"},
        {{"--fps", "0"}, "--fps needs"},
        {{"--fps", "-30"}, "--fps needs"},
        {{"--fps", "fast"}, "--fps needs"},
        {{"--fps", "1e6"}, "--fps needs"},
        {{"--render-scale", "0.4"}, "--render-scale needs a number from 0.5 to 1"},
        {{"--render-scale", "2"}, "--render-scale needs"},
        {{"--render-scale", "nan"}, "--render-scale needs"},
        {{"--window-size"}, "--window-size needs WIDTHxHEIGHT in pixels, from 320x180 to 7680x4320"},
        {{"--window-size", "800"}, "--window-size needs"},
        {{"--window-size", "800x"}, "--window-size needs"},
        {{"--window-size", "x450"}, "--window-size needs"},
        {{"--window-size", "800X450"}, "--window-size needs"},
        {{"--window-size", "800x450x2"}, "--window-size needs"},
        {{"--window-size", "-800x450"}, "--window-size needs"},
        {{"--window-size", "319x450"}, "--window-size needs"},
        {{"--window-size", "800x4321"}, "--window-size needs"},
        {{"--window-size", "99999999999x450"}, "--window-size needs"},
        {{"--set"}, "--set needs KEY=VALUE"},
        {{"--set", "CurrentLevel"}, "--set needs KEY=VALUE"},
        {{"--set", "=3"}, "--set needs KEY=VALUE"},
        {{"--set", "CurrentLevel=2.5"}, "--set CurrentLevel=2.5: \"CurrentLevel\" holds a whole number"},
        {{"--set", "level3stars=x"}, "holds a whole number"},
        {{"--set", "totalLevels=99999999999"}, "holds a whole number"},
        {{"--set", "Time=soon"}, "--set Time=soon: the value must be a number"},
        {{"--set", "BusSpeed=nan"}, "the value must be a number"},
        {{"--set", "Anything="}, "the value must be a number"},
    };
    // The error is searched for the expected text, not compared whole, so most entries give only
    // the start of a message. Every entry has at least one argument, which args[0] in the failure
    // message relies on.
    for (const auto& [args, why] : cases) {
        auto r = parseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
    }
}

// Each key takes the type the game reads it with; an unknown key takes the
// type its value reads as.
TEST(Options, SetWritesEachKeyWithItsType) {
    // The expected value is a double so that one field can hold the whole numbers, the fractions
    // and 99999999999, which no 32-bit int could.
    struct Case {
        const char* arg;
        const char* key;
        bool isInt;
        double value;
    };
    // Time=2 stays a float although its value is whole, because the key decides. ImageName=7 and
    // Grip=0.5 follow their values. Huge=99999999999 is whole but too big for an int, so it
    // becomes a float, while totalLevels with the same value is refused above because that key
    // must be an int.
    const Case cases[] = {
        {"CurrentLevel=3", "CurrentLevel", true, 3},      {"SelectedBus=-1", "SelectedBus", true, -1},
        {"level10stars=2", "level10stars", true, 2},      {"Bus5Status=+1", "Bus5Status", true, 1},
        {"Time=2", "Time", false, 2},                     {"BusSpeed=-1.5", "BusSpeed", false, -1.5},
        {"JoyStickValX=0.25", "JoyStickValX", false, 0.25}, {"JoyStickValY=1e-1", "JoyStickValY", false, 0.1},
        {"ImageName=7", "ImageName", true, 7},            {"Grip=0.5", "Grip", false, 0.5},
        {"levelstars=4", "levelstars", true, 4},          {"Huge=99999999999", "Huge", false, 99999999999.0},
    };
    for (const auto& c : cases) {
        auto r = parseOptions({"--set", c.arg});
        ASSERT_TRUE(r.options) << c.arg << ": " << r.error;
        // This has to be an ASSERT, since the next line takes element 0.
        ASSERT_EQ(r.options->settings.size(), 1u);
        const skapp::StoreSetting& s = r.options->settings[0];
        EXPECT_EQ(s.key, c.key);
        EXPECT_EQ(s.isInt, c.isInt) << c.arg;
        // Only the member that matches the setting's type is compared; the other one is not part
        // of what is promised here.
        if (c.isInt) {
            EXPECT_EQ(s.intValue, static_cast<int>(c.value)) << c.arg;
        } else {
            // The expected double is narrowed to float first, since neither 0.1 nor 99999999999
            // has an exact float value.
            EXPECT_FLOAT_EQ(s.floatValue, static_cast<float>(c.value)) << c.arg;
        }
    }

    // Repeatable, in order, and written into the store as typed.
    auto r = parseOptions({"--set", "UserCash=700", "--set", "BusSpeed=3", "--set", "UserCash=800", "--fps", "144"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_FLOAT_EQ(r.options->fps, 144);
    sk::SaveStore store("");
    // UserCash is given as 700 and later as 800. Settings are applied in the order given, so the
    // later one must win and the store ends at 800.
    skapp::applyStoreSettings(store, r.options->settings);
    EXPECT_EQ(store.getInt("UserCash", 0), 800);
    EXPECT_FLOAT_EQ(store.getFloat("BusSpeed", 0), 3);
    // No setting here writes -1, so getting it back means the default was returned and no float
    // was found under the key.
    EXPECT_EQ(store.getFloat("UserCash", -1), -1) << "an int key is not written as a float";
}
