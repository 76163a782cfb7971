// A game killed at any instant, even in the middle of saving, leaves a save that
// loads completely and holds one consistent set of values.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/save_store.h"
#include "save_fixture.h"

namespace {

using sk::SaveStore;

class SaveCrashTest : public sktest_save::SaveDirTest {};

constexpr int kPadKeys = 100;  // makes each save a few kilobytes, so kills land mid-write

std::string padKey(int i) { return "pad" + std::to_string(i); }

// Every save the writer makes holds the same counter under every key. Once its
// first save is on disk it tells the test through `ready`, so that the kills
// land while saves follow one another, however slow the build.
[[noreturn]] void saveForever(const std::string& path, int ready) {
    SaveStore store(path);
    int counter = store.getInt("a");
    for (bool first = true;; first = false) {
        ++counter;
        store.setInt("a", counter);
        for (int i = 0; i < kPadKeys; ++i) store.setInt(padKey(i), counter);
        store.setFloat("f", static_cast<float>(counter));
        store.setInt("b", counter);
        if (first) {
            store.flushAndWait();
            char c = 'r';
            if (::write(ready, &c, 1) != 1) ::_exit(98);
            continue;
        }
        store.flush();
        // A short pause lets the writer take the hand-over lock; without it a
        // loop this tight can starve the writer in slow (sanitizer) builds.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

TEST_F(SaveCrashTest, KilledWhileSavingLeavesACompleteSave) {
    const std::string path = savePath();
    {
        SaveStore seed(path);
        seed.setInt("a", 0);
        seed.setInt("b", 0);
    }
    std::mt19937 rng(7031);
    std::uniform_int_distribution<int> delayUs(0, 5000);
    int last = 0;
    auto start = std::chrono::steady_clock::now();
    for (int kill = 0; kill < 200; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            try {
                saveForever(path, ready[1]);
            } catch (...) {
            }
            ::_exit(99);
        }
        ::close(ready[1]);
        char c = 0;
        ssize_t got = ::read(ready[0], &c, 1);
        ::close(ready[0]);
        if (got != 1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "the writer never finished its first save, kill " << kill;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself on kill " << kill;

        SaveStore check(path);
        ASSERT_EQ(errorLines(), 0u) << "kill " << kill << ": " << sk::log().captured().front();
        int a = check.getInt("a", -1);
        ASSERT_EQ(check.getInt("b", -2), a) << "kill " << kill;
        // The writer's first save was on disk before the kill.
        ASSERT_GT(a, last) << "kill " << kill << ": the save went back in time";
        ASSERT_EQ(check.getFloat("f"), static_cast<float>(a)) << "kill " << kill;
        for (int i = 0; i < kPadKeys; ++i)
            ASSERT_EQ(check.getInt(padKey(i), -3), a) << "kill " << kill << " key " << padKey(i);
        last = a;
    }
    EXPECT_TRUE(entries("save.json.corrupt-").empty());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("200 kills in %.2f s; the last save held counter %d\n", seconds, last);
}

}  // namespace
