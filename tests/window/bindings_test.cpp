// The bindings file: the shipped defaults, the player's own copy, and broken
// files reported with the file and the place while the defaults stay in use.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/window/bindings.h"
#include "test_world.h"

namespace {

// Checks how bindings JSON becomes a sk::Bindings and which source wins. Error and warning cases
// feed text straight to parseBindings, and loadBindingsFile reads the shipped file. loadBindings
// makes the whole choice: the player's file goes before the one in the content folder, and a
// broken player's file gives the built-in defaults. Tests of that choice set XDG_CONFIG_HOME to a
// temporary folder before they ask for the user path, because the path follows that variable. The
// helper here creates parent folders first, since an ofstream does not, and replaces what the file
// held.
void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Gives the first action of that name, or null. The pointer leads into b.actions, so b must
// outlive it and its list must not change meanwhile.
const sk::BindingAction* find(const sk::Bindings& b, const std::string& name) {
    for (auto& a : b.actions)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace

TEST(Bindings, TheShippedFileIsTheDefaults) {
    sk::BindingsLoad shipped = sk::loadBindingsFile(std::string(SK_DEFAULT_CONTENT_DIR) + "/bindings.json");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(shipped.errors.empty()) << shipped.errors.front();
    EXPECT_TRUE(shipped.warnings.empty());
    const sk::Bindings d = sk::Bindings::defaults();
    // Sizes must match before the loop, which indexes both lists with the same i. Order counts
    // too: the file has to list its actions as the defaults do.
    ASSERT_EQ(shipped.bindings.actions.size(), d.actions.size());
    for (size_t i = 0; i < d.actions.size(); ++i) {
        const auto &a = shipped.bindings.actions[i], &b = d.actions[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.keys, b.keys) << a.name;
        EXPECT_EQ(a.buttons, b.buttons) << a.name;
        EXPECT_EQ(a.press, b.press) << a.name;
        EXPECT_EQ(a.wheel, b.wheel) << a.name;
        EXPECT_EQ(a.tilt, b.tilt) << a.name;
    }
    EXPECT_EQ(shipped.bindings.tiltAxis, d.tiltAxis);
    EXPECT_EQ(shipped.bindings.axisReaders, d.axisReaders);
    // What the README promises.
    EXPECT_EQ(find(d, "accelerate")->keys, (std::vector<int>{sk::key::kUp, sk::key::kW}));
    EXPECT_EQ(find(d, "nitro")->keys, (std::vector<int>{sk::key::kN}));
    EXPECT_EQ(find(d, "camera")->buttons, (std::vector<std::string>{"y"}));
    // parseBindings drops script keys from a file with a warning, so a default bound to one could
    // not be matched by the shipped file.
    for (const auto& a : d.actions)
        for (int k : a.keys) EXPECT_FALSE(sk::isScriptKey(k)) << a.name << " binds " << sk::keyName(k);
}

TEST(Bindings, BrokenFilesNameTheFileAndThePlace) {
    // Each message is a fragment of the expected error. Indexes in it count from 0, so
    // actions[1].keys[1] is the second key of the second action, while lines and columns count
    // from 1: the 1e400 that follows pressThreshold begins at column 36. The largest double is
    // about 1.8e308, so 1e309 already overflows.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{ \"actions\": [\n  { \"name\": \"gas\", \"keys\": [\"up\"] ,, }\n] }", "line 2, column"},
        {"[1, 2]", "top level: must be an object"},
        {"{ \"actions\": 3 }", "actions: must be a list"},
        {"{ \"actions\": [ { \"keys\": [\"up\"] } ] }", "actions[0].name"},
        {"{ \"actions\": [ { \"name\": \"a\" }, { \"name\": \"b\", \"keys\": [\"up\", \"upp\"] } ] }",
         "actions[1].keys[1]: unknown key 'upp'"},
        {"{ \"actions\": [ { \"name\": \"a\", \"buttons\": [\"z\"] } ] }", "actions[0].buttons[0]: unknown controller button 'z'"},
        {"{ \"actions\": [ { \"name\": \"a\", \"wheel\": \"Steering\" } ] }", "actions[0].turn"},
        {"{ \"actions\": [], \"tilt\": { \"deadZone\": 2 } }", "tilt.deadZone: must be from 0 to 0.95"},
        {"{ \"actions\": [], \"sticks\": [ { \"axis\": \"leftx\" } ] }", "sticks[0].feeds"},
        // Numbers past a double once aborted the game; a repeated key kept its last value.
        {"{ \"actions\": [], \"pressThreshold\": 1e400 }", "line 1, column 36: number overflow parsing '1e400'"},
        {"{ \"actions\": [], \"tilt\": { \"deadZone\": 1e309 } }", "number overflow parsing '1e309'"},
        {"{ \"actions\": [], \"wheel\": { \"degrees\": -1e400 } }", "number overflow parsing '-1e400'"},
        {"{ \"actions\": [], \"actions\": [] }", "key 'actions' appears twice"},
        {"{ \"actions\": [], \"tilt\": { \"deadZone\": 0.1, \"deadZone\": 0.9 } }",
         "at tilt: key 'deadZone' appears twice"},
        {"{ \"actions\": [ { \"name\": \"a\", \"keys\": [\"up\"], \"keys\": [\"w\"] } ] }",
         "at actions[0]: key 'keys' appears twice"},
    };
    for (const auto& c : cases) {
        // The path only labels the messages here; the text comes from the table.
        sk::BindingsLoad l = sk::parseBindings(c.text, "/home/p/bindings.json");
        // Exactly one error is expected, and the assertion stops the test before errors[0] is read
        // from an empty list.
        ASSERT_EQ(l.errors.size(), 1u) << c.text;
        EXPECT_NE(l.errors[0].find("/home/p/bindings.json: "), std::string::npos) << l.errors[0];
        EXPECT_NE(l.errors[0].find(c.message), std::string::npos) << l.errors[0];
        EXPECT_EQ(l.bindings.actions.size(), sk::Bindings::defaults().actions.size()) << "the defaults stand in";
    }
}

TEST(Bindings, ScriptKeysAndUnknownFieldsAreLeftOutWithAWarning) {
    sk::BindingsLoad l = sk::parseBindings(
        R"({ "actions": [ { "name": "camera", "keys": ["c", "v"], "press": ["CameraButton"], "colour": 1 } ] })", "b.json");
    ASSERT_TRUE(l.errors.empty());
    ASSERT_EQ(l.bindings.actions.size(), 1u);
    // Only the script key is dropped, not the whole action: 'c' goes and 'v' stays. Letter keys
    // are stored as their lowercase character codes.
    EXPECT_EQ(l.bindings.actions[0].keys, (std::vector<int>{'v'}));
    ASSERT_EQ(l.warnings.size(), 2u);
    // The order of the warnings is part of the check: the unknown field comes before the key,
    // although "keys" stands earlier in the text.
    EXPECT_NE(l.warnings[0].find("b.json: actions[0].colour: unknown field"), std::string::npos) << l.warnings[0];
    EXPECT_NE(l.warnings[1].find("b.json: actions[0].keys[0]: 'c' is read by the game itself"), std::string::npos)
        << l.warnings[1];
}

TEST(Bindings, ThePlayersCopyTakesThePlaceOfTheShippedOne) {
    sktest::TestWorld world;
    sktest::TempDir& dir = world.dir();
    // The final 1 overwrites any value already set, which keeps the test away from the real user's
    // configuration. The setting outlasts this test, so each test that needs it sets its own.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(sk::userBindingsPath(), dir.file("skarrowdelve/bindings.json"));
    write(dir.file("content/bindings.json"), R"({ "actions": [ { "name": "shipped", "keys": ["x"] } ] })");
    // No player's file exists yet, so the content folder's copy is used.
    sk::BindingsLoad l = sk::loadBindings(dir.file("content"));
    EXPECT_EQ(l.bindings.actions.at(0).name, "shipped");
    write(sk::userBindingsPath(), R"({ "actions": [ { "name": "mine", "keys": ["k"] } ] })");
    // The content folder is unchanged, so only the new player's file can account for the different
    // result.
    l = sk::loadBindings(dir.file("content"));
    EXPECT_EQ(l.bindings.actions.at(0).name, "mine");
    EXPECT_EQ(l.source, sk::userBindingsPath());
    // Broken: the error is logged with the file and the defaults are used.
    write(sk::userBindingsPath(), "{ \"actions\": [ ");
    l = sk::loadBindings(dir.file("content"));
    // The valid shipped file is still in place, yet a broken player's copy leads to the built-in
    // defaults and not to that file. "accelerate" confirms it, since the shipped file written
    // above has only one action, "shipped".
    EXPECT_EQ(l.source, "built-in defaults");
    EXPECT_TRUE(world.logged("error: bindings: " + sk::userBindingsPath() + ": line 1"));
    EXPECT_TRUE(find(l.bindings, "accelerate"));
}

TEST(Bindings, APlayersCopyThatIsNoFileIsReportedAndTheDefaultsUsed) {
    sktest::TestWorld world;
    sktest::TempDir& dir = world.dir();
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const std::string user = sk::userBindingsPath();
    // Only the parent folder is made; each case creates the last part of the path itself.
    std::filesystem::create_directories(std::filesystem::path(user).parent_path());
    // A failed ASSERT inside one of these functions returns from that function only, so the loop
    // goes on to its own checks. In the size case, 1048576 + 1 spaces and two braces make 1048579
    // bytes, just past the limit.
    const struct {
        const char* what;
        void (*make)(const std::string& path);
        const char* problem;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"/dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "is a character device, not a regular file"},
        {"a directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, "is a directory"},
        {"a symlink loop", [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); },
         "the path is a loop of symbolic links"},
        {"a file past 1 MiB", [](const std::string& p) { write(p, "{" + std::string((1 << 20) + 1, ' ') + "}"); },
         "is 1048579 bytes, larger than the 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, as mkfifo, symlink and mkdir fail on an existing
        // name. remove_all deletes a symbolic link itself and does not follow it to /dev/zero.
        std::filesystem::remove_all(user);
        c.make(user);
        // Without this, a message logged for an earlier case could still be found and satisfy the
        // check below.
        sk::log().clearCapture();
        sk::BindingsLoad l = sk::loadBindings(dir.file("content"));
        EXPECT_EQ(l.source, "built-in defaults");
        EXPECT_TRUE(find(l.bindings, "accelerate"));
        EXPECT_TRUE(world.logged("error: bindings: " + user + ": " + c.problem)) << world.logText();
    }
    std::filesystem::remove_all(user);
}
