// The saved progress: integers and floats by key, kept in memory and persisted
// to one file in the background so that no frame ever waits for the disk.
//
// Scripts write some keys every frame or physics step ("Time", "BusSpeed", the
// joystick axes), so a write of a key that already exists is just a lookup and a
// store into memory. The file is written by a thread of the store's own: the
// main thread only hands it a copy of the values, and only when something
// changed: at most every kFlushInterval seconds of real time, on scene
// switches and on quit. Real time, not the game's: a headless run goes
// thousands of times faster than the wall clock, and the disk does not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sk {

class SaveStore {
public:
    // Where the store reads real time to pace its writes: the steady wall clock,
    // or a clock a test moves by hand.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual double seconds() const = 0;  // from any fixed origin, never going back
    };
    static const Clock& steadyClock();

    // The values the store holds, as they go to and come from the file.
    struct IntEntry {
        std::string key;
        int value = 0;
    };
    struct FloatEntry {
        std::string key;
        float value = 0.0f;
    };
    struct Contents {
        std::vector<IntEntry> ints;
        std::vector<FloatEntry> floats;
    };

    // Loads the file at `path` (a missing file is a fresh install; a broken one is
    // set aside with an error in the log). An empty path keeps everything in
    // memory and never touches the disk. The store locks the save for as long as
    // it lives; if another copy of the game (or another store) holds it, this
    // one says so in the log, loads the file and keeps its changes in memory only.
    // `clock` (the steady clock if null) must outlive the store.
    explicit SaveStore(std::string path, const Clock* clock = nullptr);
    ~SaveStore();  // persists what is still unsaved and waits for the file
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    void setInt(std::string_view key, int value);
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    void setFloat(std::string_view key, float value);

    // Every frame: when something changed and at least kFlushInterval of real
    // time has passed since the last hand-over, gives the writer thread a copy
    // of the values.
    void tick();
    // The same, for a loop that passes the frame's game time: it plays no part.
    void tick(double /*unscaledNow*/) { tick(); }
    // Hands the writer a copy now if anything changed. Never waits for the disk:
    // if the writer is in the middle of taking the previous copy, the next tick
    // tries again.
    void flush();
    // On quit: hands over what is unsaved and waits until it is on disk (or the
    // write has failed and been logged).
    void flushAndWait();
    // Waits until what was handed over is on disk (or failed), handing over
    // nothing new.
    void waitForWriter();

    // Every value held, in the order its key was first written (reports, hashes).
    const Contents& contents() const { return contents_; }

    const std::string& path() const { return path_; }
    // False for an in-memory store, and for one whose save another copy holds.
    bool writesToDisk() const;
    // Saves written so far (each syncs the file and its directory).
    uint64_t filesWritten() const;
    // $XDG_DATA_HOME/skarrowdelve/save.json, else $HOME/.local/share/skarrowdelve/save.json.
    static std::string defaultPath();

    static constexpr double kFlushInterval = 2.0;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    // Key -> position in contents_; looked up with a string_view, so a write of
    // an existing key never builds a std::string.
    using KeyIndex = std::unordered_map<std::string, uint32_t, KeyHash, std::equal_to<>>;

    struct Writer;

    void adopt(Contents loaded);
    bool handOver(bool mayWait);
    void takeWriterFailure();

    std::string path_;
    Contents contents_;
    KeyIndex intIndex_;
    KeyIndex floatIndex_;
    bool dirty_ = false;
    bool retry_ = false;  // a hand-over found the writer busy; try again next tick
    const Clock* clock_;
    double lastHandOver_ = 0.0;  // on clock_
    std::unique_ptr<Writer> writer_;  // absent for an in-memory store
};

}  // namespace sk
