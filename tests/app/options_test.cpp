// The command line: every bad value is refused with a reason, never guessed.
#include <gtest/gtest.h>

#include "options.h"

using skapp::parseOptions;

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
    auto w = parseOptions({"--gles", "--fullscreen", "--screenshot", "/tmp/s.png", "--frames", "3"});
    ASSERT_TRUE(w.options) << w.error;
    EXPECT_TRUE(w.options->gles);
    EXPECT_TRUE(w.options->fullscreen);
    EXPECT_EQ(w.options->frames, 3);
}

TEST(Options, BadLinesAreRefusedWithTheReason) {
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
    };
    for (const auto& [args, why] : cases) {
        auto r = parseOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
    }
}
