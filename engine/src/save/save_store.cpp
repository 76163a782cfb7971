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
#include "engine/save_store.h"

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "save/save_file.h"
#include "save/save_format.h"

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
    std::thread thread;

    void run(const std::string& path);
};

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

        std::string error = writeSaveFileAtomically(path, formatSaveText(writing));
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

        lock.lock();
        busy = false;
        done.notify_all();
    }
}

SaveStore::SaveStore(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    SaveFileRead read = readSaveFile(path_);
    if (read.state == SaveFileRead::State::Loaded) {
        adopt(std::move(read.contents));
    } else if (read.state == SaveFileRead::State::Broken) {
        std::string error;
        std::string aside = setBrokenSaveAside(path_, error);
        std::string where = aside.empty() ? "it could not be moved aside (" + error + ")"
                                          : "moved it to " + aside;
        log().error("save store: the save file " + path_ + " is unusable: " + read.problem + "; " +
                    where + "; starting from a fresh save");
    }
    writer_ = std::make_unique<Writer>();
    writer_->thread = std::thread([w = writer_.get(), p = path_] { w->run(p); });
}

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
    lastHandOver_ = lastTick_;
    return true;
}

void SaveStore::tick(double unscaledNow) {
    lastTick_ = unscaledNow;
    if (!clockStarted_ || unscaledNow < lastHandOver_) {
        clockStarted_ = true;
        lastHandOver_ = unscaledNow;
    }
    takeWriterFailure();
    if (dirty_ && (retry_ || unscaledNow - lastHandOver_ >= kFlushInterval)) handOver(false);
}

void SaveStore::flush() {
    takeWriterFailure();
    if (dirty_) handOver(false);
}

void SaveStore::flushAndWait() {
    takeWriterFailure();
    if (dirty_) handOver(true);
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
