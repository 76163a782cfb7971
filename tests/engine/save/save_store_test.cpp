// The save store keeps values in memory at once and brings them back after a
// restart, bit for bit.
#include <unistd.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "engine/save_store.h"
#include "save_fixture.h"

namespace {

using sk::SaveStore;
using sktest_save::runInChild;

class SaveStoreTest : public sktest_save::SaveDirTest {};

std::string floatKey(size_t i) {
    std::string key = "f";
    key += std::to_string(i);
    return key;
}

TEST_F(SaveStoreTest, ValuesSurviveARestart) {
    {
        SaveStore store(savePath());
        EXPECT_EQ(store.getInt("CurrentLevel"), 0);
        EXPECT_EQ(store.getInt("totalLevels", 1), 1);
        EXPECT_EQ(store.getFloat("BusSpeed", -2.5f), -2.5f);

        store.setInt("CurrentLevel", 9);
        store.setInt("level10stars", 3);
        store.setInt("Level10Stars", 1);  // keys are case-sensitive
        store.setInt("UserCash", INT_MAX);
        store.setInt("Debt", INT_MIN);
        store.setInt("SelectedBus", 4);
        store.setInt("SelectedBus", 5);  // the last write wins
        store.setFloat("Time", 59.9f);
        store.setFloat("level10stars", 0.25f);  // same name, other type: kept apart
        // Visible at once, before anything reached the disk.
        EXPECT_EQ(store.getInt("SelectedBus"), 5);
        EXPECT_EQ(store.getFloat("Time"), 59.9f);
    }
    SaveStore store(savePath());
    EXPECT_EQ(store.getInt("CurrentLevel"), 9);
    EXPECT_EQ(store.getInt("level10stars"), 3);
    EXPECT_EQ(store.getInt("Level10Stars"), 1);
    EXPECT_EQ(store.getInt("UserCash"), INT_MAX);
    EXPECT_EQ(store.getInt("Debt"), INT_MIN);
    EXPECT_EQ(store.getInt("SelectedBus"), 5);
    EXPECT_EQ(store.getFloat("Time"), 59.9f);
    EXPECT_EQ(store.getFloat("level10stars"), 0.25f);
    // Absent keys, and a key of the other type, give the caller's default.
    EXPECT_EQ(store.getInt("level3stars", 0), 0);
    EXPECT_EQ(store.getInt("Controls", 2), 2);
    EXPECT_EQ(store.getInt("Time", 42), 42);
    EXPECT_EQ(store.getFloat("UserCash", 1.5f), 1.5f);
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SaveStoreTest, ProgressWrittenByAnotherProcessReachesTheNext) {
    const std::string path = savePath();
    // Each run reads the counter and raises it, as the main menu does with
    // its opening count; the process ends without any explicit flush.
    for (int run = 0; run < 3; ++run) {
        int status = runInChild([&] {
            SaveStore store(path);
            store.setInt("ShowRateDialog", store.getInt("ShowRateDialog", 1) + 1);
            store.setFloat("Time", store.getFloat("Time") + 0.1f);
            return 0;
        });
        ASSERT_EQ(status, 0);
    }
    SaveStore store(path);
    EXPECT_EQ(store.getInt("ShowRateDialog", 1), 4);
    EXPECT_EQ(store.getFloat("Time"), 0.1f + 0.1f + 0.1f);
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SaveStoreTest, FloatsComeBackBitForBit) {
    std::vector<float> values = {
        0.0f, -0.0f, 1.0f, -1.0f, 59.9f, 1e-05f, 90.0f, 16777216.0f, 16777218.0f, 1e20f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        // Its shortest digits read through a double land on the neighbouring float.
        std::bit_cast<float>(0x15ae43fdu), std::bit_cast<float>(0x95ae43fdu)};
    std::mt19937 rng(20240611);
    while (values.size() < 20000) {
        float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (!std::isnan(f)) values.push_back(f);
    }
    {
        SaveStore store(savePath());
        for (size_t i = 0; i < values.size(); ++i) store.setFloat(floatKey(i), values[i]);
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    SaveStore store(savePath());
    for (size_t i = 0; i < values.size(); ++i) {
        float back = store.getFloat(floatKey(i), 12345.0f);
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(values[i]))
            << "value " << i << " = " << values[i] << " came back as " << back;
    }
    EXPECT_TRUE(std::isnan(store.getFloat("nan")));
}

TEST_F(SaveStoreTest, InMemoryStoreNeverTouchesTheDisk) {
    char* old = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    {
        SaveStore store("");
        EXPECT_TRUE(store.path().empty());
        store.setInt("UserCash", 500);
        store.setFloat("Time", 3.0f);
        store.tick(0.0);
        store.tick(10.0);
        store.flush();
        store.flushAndWait();
        EXPECT_EQ(store.getInt("UserCash"), 500);
    }
    EXPECT_EQ(::chdir(old), 0);
    std::free(old);
    EXPECT_TRUE(entries().empty());
}

// Real time for the store, moved by hand.
class FakeClock : public SaveStore::Clock {
public:
    double seconds() const override { return now; }
    double now = 1000.0;
};

// A headless run drives the game clock thousands of times faster than real
// time: writes are paced by the wall clock alone, and scene switches (flush)
// and quitting (flushAndWait) write at once.
TEST_F(SaveStoreTest, TicksSaveEveryTwoSecondsOfRealTimeWhateverTheGameClockDid) {
    const std::string path = savePath();
    FakeClock clock;
    SaveStore store(path, &clock);
    clock.now += 100;
    for (int i = 0; i < 100; ++i) store.tick(i * 1000.0);
    EXPECT_EQ(store.filesWritten(), 0u) << "nothing changed, nothing to write";

    store.setInt("Controls", 3);
    store.tick();  // the last hand-over (the start) is long past: at once
    store.waitForWriter();
    EXPECT_EQ(store.filesWritten(), 1u);
    EXPECT_EQ(SaveStore(path).getInt("Controls"), 3);

    double game = 0;
    for (int i = 0; i < 190; ++i) {
        store.setFloat("BusSpeed", static_cast<float>(i));
        clock.now += 0.01;
        store.tick(game += 10.0);  // 1,900 game seconds in 1.9 s of real time
    }
    store.waitForWriter();
    EXPECT_EQ(store.filesWritten(), 1u) << "saved before two seconds of real time were up";

    clock.now += 0.2;
    store.tick();
    store.waitForWriter();
    EXPECT_EQ(store.filesWritten(), 2u);
    EXPECT_EQ(SaveStore(path).getFloat("BusSpeed"), 189.0f);

    // The interval restarts at each hand-over; a scene switch does not wait for it.
    store.setInt("Controls", 1);
    clock.now += 1.0;
    store.tick();
    store.waitForWriter();
    EXPECT_EQ(store.filesWritten(), 2u);
    store.flush();
    store.waitForWriter();
    EXPECT_EQ(store.filesWritten(), 3u);
    EXPECT_EQ(SaveStore(path).getInt("Controls"), 1);

    store.setInt("Controls", 2);
    store.flushAndWait();  // quitting: on disk when it returns
    EXPECT_EQ(store.filesWritten(), 4u);
    EXPECT_EQ(SaveStore(path).getInt("Controls"), 2);
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SaveStoreTest, MissingDirectoriesAreAFreshInstall) {
    const std::string path = file("data/skarrowdelve/save.json");
    {
        SaveStore store(path);
        EXPECT_EQ(store.getInt("CurrentLevel"), 0);
        store.setInt("CurrentLevel", 2);
        store.flushAndWait();
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
    EXPECT_EQ(SaveStore(path).getInt("CurrentLevel"), 2);
    EXPECT_EQ(errorLines(), 0u);
}

TEST(SaveStoreDefaultPath, FollowsTheUsersDataDirectory) {
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto xdg = saved("XDG_DATA_HOME");
    auto home = saved("HOME");

    ::setenv("HOME", "/home/driver", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(SaveStore::defaultPath(), "/data/xdg/skarrowdelve/save.json");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: to be ignored
    EXPECT_EQ(SaveStore::defaultPath(), "/home/driver/.local/share/skarrowdelve/save.json");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SaveStore::defaultPath(), "/home/driver/.local/share/skarrowdelve/save.json");

    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
