// save_kill_run: kills write-heavy runs of the save store with SIGKILL at random
// moments and checks what each kill left on disk.
//
//   save_kill_run [--kills N] [--workers W] [--max-delay S] [--seed N] [--dir DIR]
//                 [--game BINARY [--scene NAME]]
//
// Each worker has a folder and a save of its own and, kill after kill, starts a
// child that writes every key every millisecond (a counter and the time it was
// written, in milliseconds) and saves on the store's own schedule; every other
// child also flushes at every frame, as a burst of scene switches would, so that
// its writer is never idle and most kills land in the middle of a write. After each kill the save must load with
// no error, hold one consistent set of values (every key the same counter),
// never go back in time, and be at most about one flush interval old: the
// oldest value lost is reported against SaveStore::kFlushInterval.
// Exits 0 when every kill left a complete save within that bound.
//
// With --game the children are the game itself, headless, played by the soak
// bot on its own save (and its own schedule); kills then check that the save
// loads without an error, the next start owns it and clears the temporary files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/save_store.h"

namespace {

using sk::SaveStore;
namespace fs = std::filesystem;

constexpr int kPadKeys = 3000;  // about 80 KB a save, so that writes take a while
// A value may be lost if it was written less than a flush interval before the
// kill, plus the time the write of the last hand-over took.
constexpr double kWriteAllowance = 0.25;

int64_t nowMs() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string padKey(int i) { return "pad" + std::to_string(i); }

// The child: a game that writes everything every frame.
[[noreturn]] void writeHeavy(const std::string& path, int ready, int64_t baseMs, bool switches) {
    sk::log().setStdout(false);
    SaveStore store(path);
    int counter = store.getInt("Counter");
    const int64_t startMs = nowMs();
    for (bool first = true;; first = false) {
        ++counter;
        const int64_t stamp = nowMs();
        store.setInt("Counter", counter);
        for (int i = 0; i < kPadKeys; ++i) store.setInt(padKey(i), counter);
        store.setFloat("Float", static_cast<float>(counter));
        store.setInt("StampMs", static_cast<int>(stamp - baseMs));
        store.tick(static_cast<double>(stamp - startMs) / 1000.0);
        if (first) {
            store.flushAndWait();
            char c = 'r';
            if (::write(ready, &c, 1) != 1) ::_exit(98);
        } else if (switches) {
            store.flush();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct GameRun {
    std::string binary;  // empty: the write-heavy child above
    std::string scene = "Proving Ground";
};

struct Worker {
    std::string dir;
    std::string path;
    pid_t pid = -1;
    bool switches = false;
    int64_t killAtMs = 0;
    int lastCounter = 0;
};

struct Figures {
    int kills = 0;
    int unreadable = 0;     // an error on loading, or a file set aside
    int partial = 0;        // keys from different saves, or missing
    int wentBack = 0;       // an older save than one already seen
    int midWrite = 0;       // a temporary file was on disk at the kill
    int tempsLeft = 0;      // temporary files still there after the next start
    int notOwner = 0;       // the next store did not get the lock
    int noSaveYet = 0;      // a game killed before its first save
    double maxLostAge[2] = {0, 0};  // by mode: schedule only, with scene switches
    int overInterval = 0;
};

bool startGame(Worker& w, const GameRun& game, std::mt19937& rng, double maxDelay) {
    const std::string seed = std::to_string(rng() % 100000);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execl(game.binary.c_str(), game.binary.c_str(), "--headless", "--scene", game.scene.c_str(), "--seconds",
                "1000000", "--bot", "soak", "--seed", seed.c_str(), "--save", w.path.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    w.pid = pid;
    std::uniform_real_distribution<double> delay(0.0, maxDelay);
    w.killAtMs = nowMs() + static_cast<int64_t>(delay(rng) * 1000.0);
    return true;
}

bool start(Worker& w, const GameRun& game, int64_t baseMs, std::mt19937& rng, double maxDelay) {
    if (!game.binary.empty()) return startGame(w, game, rng, maxDelay);
    int ready[2];
    if (::pipe(ready) != 0) return false;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(ready[0]);
        try {
            writeHeavy(w.path, ready[1], baseMs, w.switches);
        } catch (...) {
        }
        ::_exit(99);
    }
    ::close(ready[1]);
    char c = 0;
    ssize_t got = ::read(ready[0], &c, 1);  // its first save is on disk
    ::close(ready[0]);
    if (got != 1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    w.pid = pid;
    std::uniform_real_distribution<double> delay(0.0, maxDelay);
    w.killAtMs = nowMs() + static_cast<int64_t>(delay(rng) * 1000.0);
    return true;
}

bool isTemporary(const std::string& name) { return name.starts_with("save.json.") && name.ends_with(".tmp"); }

int temporariesIn(const std::string& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (isTemporary(e.path().filename().string())) ++n;
    return n;
}

bool killAndCheck(Worker& w, bool gameRun, int64_t baseMs, Figures& f) {
    const int64_t killedMs = nowMs();
    if (::kill(w.pid, SIGKILL) != 0) return false;
    int status = 0;
    ::waitpid(w.pid, &status, 0);
    w.pid = -1;
    if (!WIFSIGNALED(status)) {
        std::fprintf(stderr, "save_kill_run: a writer stopped by itself (status %d)\n", status);
        return false;
    }
    ++f.kills;
    if (temporariesIn(w.dir) > 0) ++f.midWrite;

    sk::log().clearCapture();
    SaveStore check(w.path);
    const bool readable = sk::log().count("error: ") == 0;
    bool setAside = false;
    for (auto& e : fs::directory_iterator(w.dir))
        if (e.path().filename().string().starts_with("save.json.corrupt-")) setAside = true;
    if (!readable || setAside) {
        ++f.unreadable;
        for (auto& l : sk::log().captured()) std::fprintf(stderr, "  %s\n", l.c_str());
        for (auto& e : fs::directory_iterator(w.dir))
            if (e.path().filename().string().starts_with("save.json.corrupt-")) fs::remove_all(e.path());
        w.lastCounter = 0;
        return true;
    }
    if (!check.writesToDisk()) ++f.notOwner;
    if (temporariesIn(w.dir) > 0) ++f.tempsLeft;
    if (gameRun) {
        if (!fs::exists(w.path)) ++f.noSaveYet;
        return true;  // the game's keys hold no check of their own
    }

    const int counter = check.getInt("Counter", -1);
    bool consistent = counter > 0 && check.getFloat("Float") == static_cast<float>(counter) &&
                      check.getInt("StampMs", -1) >= 0;
    for (int i = 0; consistent && i < kPadKeys; ++i) consistent = check.getInt(padKey(i), -1) == counter;
    if (!consistent) ++f.partial;
    if (counter < w.lastCounter) ++f.wentBack;
    w.lastCounter = std::max(w.lastCounter, counter);

    const double age = static_cast<double>(killedMs - baseMs - check.getInt("StampMs")) / 1000.0;
    double& worst = f.maxLostAge[w.switches ? 1 : 0];
    worst = std::max(worst, age);
    if (age > SaveStore::kFlushInterval + kWriteAllowance) ++f.overInterval;
    return true;
}

std::string argValue(int& i, int argc, char** argv) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "save_kill_run: %s needs a value\n", argv[i]);
        std::exit(2);
    }
    return argv[++i];
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 1000, workers = 8;
    double maxDelay = 5.0;
    uint32_t seed = 1;
    std::string dir;
    bool ownDir = false;
    GameRun game;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--kills") kills = std::atoi(argValue(i, argc, argv).c_str());
        else if (a == "--workers") workers = std::atoi(argValue(i, argc, argv).c_str());
        else if (a == "--max-delay") maxDelay = std::atof(argValue(i, argc, argv).c_str());
        else if (a == "--seed") seed = static_cast<uint32_t>(std::atoll(argValue(i, argc, argv).c_str()));
        else if (a == "--dir") dir = argValue(i, argc, argv);
        else if (a == "--game") game.binary = argValue(i, argc, argv);
        else if (a == "--scene") game.scene = argValue(i, argc, argv);
        else {
            std::fprintf(stderr, "usage: save_kill_run [--kills N] [--workers W] [--max-delay S] [--seed N] [--dir DIR] "
                                 "[--game BINARY [--scene NAME]]\n");
            return 2;
        }
    }
    if (kills < 1 || workers < 1 || maxDelay <= 0) {
        std::fprintf(stderr, "save_kill_run: --kills, --workers and --max-delay must be positive\n");
        return 2;
    }
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sk-kill-XXXXXX";
        if (!::mkdtemp(pattern.data())) return 1;
        dir = pattern;
        ownDir = true;
    }
    sk::log().setStdout(false);
    sk::log().setCapture(true);

    std::mt19937 rng(seed);
    const int64_t baseMs = nowMs();
    std::vector<Worker> pool(static_cast<size_t>(workers));
    for (size_t i = 0; i < pool.size(); ++i) {
        pool[i].dir = dir + "/w" + std::to_string(i);
        fs::create_directories(pool[i].dir);
        pool[i].path = pool[i].dir + "/save.json";
    }
    Figures f;
    int started = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (f.kills < kills) {
        bool any = false;
        for (auto& w : pool) {
            if (w.pid < 0 && started < kills) {
                w.switches = started % 2 == 1;
                if (!start(w, game, baseMs, rng, maxDelay)) {
                    std::fprintf(stderr, "save_kill_run: a writer never made its first save\n");
                    return 1;
                }
                ++started;
            }
            if (w.pid >= 0) {
                any = true;
                if (nowMs() >= w.killAtMs && !killAndCheck(w, !game.binary.empty(), baseMs, f)) return 1;
            }
        }
        if (!any) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const bool gameRun = !game.binary.empty();
    if (gameRun) {
        std::printf("kills of the game (%s, soak bot): %d in %.0f s (%d workers, kill moments uniform in 0-%.1f s "
                    "after the start)\n",
                    game.scene.c_str(), f.kills, seconds, workers, maxDelay);
        std::printf("killed before the first save: %d\n", f.noSaveYet);
    } else {
        std::printf("kills: %d in %.0f s (%d workers, kill moments uniform in 0-%.1f s after the first save)\n",
                    f.kills, seconds, workers, maxDelay);
    }
    std::printf("kills during a write (a temporary file on disk): %d\n", f.midWrite);
    std::printf("unreadable saves: %d\n", f.unreadable);
    if (!gameRun)
        std::printf("partial or mixed saves: %d\nsaves that went back in time: %d\n", f.partial, f.wentBack);
    std::printf("temporary files left after the next start: %d\nnext store without the lock: %d\n",
                f.tempsLeft, f.notOwner);
    if (!gameRun) {
        std::printf("oldest value lost: %.3f s on the save schedule, %.3f s with scene switches "
                    "(flush interval %.1f s)\n",
                    f.maxLostAge[0], f.maxLostAge[1], SaveStore::kFlushInterval);
        std::printf("kills that lost a value older than the interval + %.2f s for the write: %d\n",
                    kWriteAllowance, f.overInterval);
    }
    std::error_code ec;
    for (auto& w : pool) fs::remove_all(w.dir, ec);
    if (ownDir) fs::remove(dir, ec);
    const bool ok = f.unreadable == 0 && f.partial == 0 && f.wentBack == 0 && f.tempsLeft == 0 &&
                    f.notOwner == 0 && f.overInterval == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
