// The save store: values in memory on the main thread, persisted by a writer
// thread of its own.
//
// Hand-over between the two threads goes through three copies of the values:
// the live ones (main thread only), the hand-over slot (guarded by the mutex)
// and the one being written (writer thread only). The main thread copies the
// live values into the slot; the writer swaps the slot with its own copy and
// writes outside the lock. The mutex is thus only ever held for a copy or a
// swap, and the main thread only tries it: if the writer happens to hold it,
// the hand-over waits for the next tick. Copying into the slot assigns over
// strings and vectors that already have the right sizes, so once every key
// exists a hand-over does not allocate.
//
// Only one copy of the game writes a save: the store that holds its lock
// (save_lock.h). A store that finds the lock taken never writes; it loads the
// file and keeps whatever changes in memory. A save reached through a symbolic
// link is written where the link points, so the link stays.
#include "engine/save_store.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "save/save_file.h"
#include "save/save_format.h"
#include "save/save_lock.h"

namespace sk {

struct SaveStore::Writer {
    std::mutex mutex;
    std::condition_variable wake;  // a copy is waiting, or the store is closing
    std::condition_variable done;  // the writer finished a write
    Contents slot;
    bool pending = false;  // slot holds a copy not yet taken by the writer
    bool busy = false;     // the writer is writing its copy
    bool stop = false;
    std::atomic<bool> failed{false};  // the last write failed: values are unsaved
    std::atomic<bool> memoryOnly{false};  // another copy holds the save: never write
    std::atomic<uint64_t> written{0};     // saves written
    std::string target;  // the file itself, a symbolic link followed
    SaveLock saveLock;
    std::thread thread;

    void run(const std::string& path);
    bool mayWrite(const std::string& path);
};

namespace {
void inUseByAnotherCopy(const std::string& path) {
    log().warning("save store: " + path +
                  " is in use by another copy of the game; this copy keeps its progress in memory only");
}
}  // namespace

// A store that could not make its lock file at start (no directory yet) tries
// again before each write, and stands back if another copy got there first.
bool SaveStore::Writer::mayWrite(const std::string& path) {
    if (memoryOnly.load(std::memory_order_relaxed)) return false;
    if (saveLock.held()) return true;
    switch (saveLock.acquire(target)) {
        case SaveLock::State::Held: removeStaleSaveTemporaries(target); return true;
        case SaveLock::State::InUse:
            memoryOnly.store(true, std::memory_order_relaxed);
            inUseByAnotherCopy(path);
            return false;
        case SaveLock::State::Unavailable: return true;  // the write will say what is wrong
    }
    return true;
}

void SaveStore::Writer::run(const std::string& path) {
    Contents writing;
    bool failing = false;  // log a failure once, not at every retry
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return pending || stop; });
        if (!pending) break;
        std::swap(slot, writing);
        pending = false;
        busy = true;
        lock.unlock();

        std::string error;
        if (mayWrite(path)) error = writeSaveFileAtomically(target, formatSaveText(writing));
        if (!error.empty()) {
            failed.store(true, std::memory_order_release);
            if (!failing)
                log().error("save store: cannot save progress to " + path + " (" + error +
                            "); progress is kept in memory and saving will be retried");
            failing = true;
        } else if (failing) {
            failing = false;
            log().info("save store: progress saved to " + path + " again");
        }
        if (error.empty() && !memoryOnly.load(std::memory_order_relaxed))
            written.fetch_add(1, std::memory_order_relaxed);

        lock.lock();
        busy = false;
        done.notify_all();
    }
}

namespace {
class SteadyClock final : public SaveStore::Clock {
public:
    double seconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};
}  // namespace

const SaveStore::Clock& SaveStore::steadyClock() {
    static const SteadyClock clock;
    return clock;
}

SaveStore::SaveStore(std::string path, const Clock* clock)
    : path_(std::move(path)), clock_(clock ? clock : &steadyClock()) {
    lastHandOver_ = clock_->seconds();
    if (path_.empty()) return;
    auto writer = std::make_unique<Writer>();
    writer->target = resolveSaveLink(path_);
    const SaveLock::State lock = writer->saveLock.acquire(writer->target);
    const bool owner = lock != SaveLock::State::InUse;
    // Temporary files are only ever written under the lock, so with it held
    // any left over belong to a run that was killed.
    if (lock == SaveLock::State::Held) {
        int stale = removeStaleSaveTemporaries(writer->target);
        if (stale > 0)
            log().info("save store: removed " + std::to_string(stale) +
                       " temporary file(s) an interrupted run left next to " + path_);
    }

    SaveFileRead read = readSaveFile(writer->target);
    if (read.state == SaveFileRead::State::Loaded) {
        adopt(std::move(read.contents));
    } else if (read.state == SaveFileRead::State::Broken) {
        std::string where = "left it in place for the copy of the game that uses it";
        if (owner) {
            std::string error;
            std::string aside = setBrokenSaveAside(writer->target, error);
            where = aside.empty() ? "it could not be moved aside (" + error + ")" : "moved it to " + aside;
        }
        log().error("save store: the save file " + path_ + " is unusable: " + read.problem + "; " +
                    where + "; starting from a fresh save");
    }
    if (!owner) {
        inUseByAnotherCopy(path_);
        return;  // no writer: an in-memory store
    }
    writer_ = std::move(writer);
    writer_->thread = std::thread([w = writer_.get(), p = path_] { w->run(p); });
}

bool SaveStore::writesToDisk() const {
    return writer_ && !writer_->memoryOnly.load(std::memory_order_relaxed);
}

uint64_t SaveStore::filesWritten() const { return writer_ ? writer_->written.load(std::memory_order_relaxed) : 0; }

SaveStore::~SaveStore() {
    if (!writer_) return;
    flushAndWait();
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        writer_->stop = true;
    }
    writer_->wake.notify_one();
    writer_->thread.join();
}

void SaveStore::adopt(Contents loaded) {
    // A key found twice in the file (hand-edited) keeps its last value.
    for (auto& e : loaded.ints) setInt(e.key, e.value);
    for (auto& e : loaded.floats) setFloat(e.key, e.value);
    dirty_ = false;
}

int SaveStore::getInt(std::string_view key, int defaultValue) const {
    auto it = intIndex_.find(key);
    return it == intIndex_.end() ? defaultValue : contents_.ints[it->second].value;
}

void SaveStore::setInt(std::string_view key, int value) {
    auto it = intIndex_.find(key);
    if (it != intIndex_.end()) {
        int& stored = contents_.ints[it->second].value;
        if (stored != value) {
            stored = value;
            dirty_ = true;
        }
        return;
    }
    intIndex_.emplace(std::string(key), static_cast<uint32_t>(contents_.ints.size()));
    contents_.ints.push_back({std::string(key), value});
    dirty_ = true;
}

float SaveStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = floatIndex_.find(key);
    return it == floatIndex_.end() ? defaultValue : contents_.floats[it->second].value;
}

void SaveStore::setFloat(std::string_view key, float value) {
    auto it = floatIndex_.find(key);
    if (it != floatIndex_.end()) {
        float& stored = contents_.floats[it->second].value;
        // Compared by bits: -0 versus 0 and NaN are changes too.
        if (std::bit_cast<uint32_t>(stored) != std::bit_cast<uint32_t>(value)) {
            stored = value;
            dirty_ = true;
        }
        return;
    }
    floatIndex_.emplace(std::string(key), static_cast<uint32_t>(contents_.floats.size()));
    contents_.floats.push_back({std::string(key), value});
    dirty_ = true;
}

void SaveStore::takeWriterFailure() {
    if (writer_ && writer_->failed.load(std::memory_order_relaxed) &&
        writer_->failed.exchange(false, std::memory_order_acq_rel))
        dirty_ = true;
}

bool SaveStore::handOver(bool mayWait) {
    if (!writer_) {
        dirty_ = false;
        return true;
    }
    std::unique_lock<std::mutex> lock(writer_->mutex, std::defer_lock);
    if (mayWait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        retry_ = true;
        return false;
    }
    writer_->slot.ints = contents_.ints;
    writer_->slot.floats = contents_.floats;
    writer_->pending = true;
    lock.unlock();
    writer_->wake.notify_one();
    dirty_ = false;
    retry_ = false;
    lastHandOver_ = clock_->seconds();
    return true;
}

void SaveStore::tick() {
    takeWriterFailure();
    // Unchanged values need no time: most frames end here without a clock read.
    if (!dirty_) return;
    if (retry_ || clock_->seconds() - lastHandOver_ >= kFlushInterval) handOver(false);
}

void SaveStore::flush() {
    takeWriterFailure();
    if (dirty_) handOver(false);
}

void SaveStore::flushAndWait() {
    takeWriterFailure();
    if (dirty_) handOver(true);
    waitForWriter();
}

void SaveStore::waitForWriter() {
    if (!writer_) return;
    std::unique_lock<std::mutex> lock(writer_->mutex);
    writer_->done.wait(lock, [&] { return !writer_->pending && !writer_->busy; });
}

std::string SaveStore::defaultPath() {
    // Relative XDG directories are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/skarrowdelve/save.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/skarrowdelve/save.json";
    return "skarrowdelve-save.json";
}

}  // namespace sk
