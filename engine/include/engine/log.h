// The engine log: one stream of lines that goes to standard output, an optional
// file and, in tests, a capture buffer. Game log lines must appear exactly as the
// game writes them, so the log adds no prefixes of its own to info lines.
//
// An error written again and again with the same text (a missing reference hit
// by the same hook every frame) is written once; the lines that repeat it are
// counted instead, and "error: <text> (repeated N times)" follows when another
// line comes, on flush, and every kRepeatReport repeats, so a long run shows it is
// still happening. Only consecutive identical error lines collapse; info and
// warning lines always appear as written. The capture sees what the sinks see.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace sk {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Writes one line. Warnings and errors carry a "warning: " / "error: " prefix.
    void write(LogLevel level, std::string_view line);
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }

    // Builds the line from values in the one text form (see text.h).
    template <class... Args>
    void print(const Args&... args) {
        LineBuffer buf;
        (buf.append(args), ...);
        info(buf.view());
    }
    template <class... Args>
    void printError(const Args&... args) {
        LineBuffer buf;
        (buf.append(args), ...);
        error(buf.view());
    }

    // Writes the count of a pending run of repeats (the next error is written in
    // full again) and flushes the sinks.
    void flush();
    static constexpr uint64_t kRepeatReport = 600;

    void setStdout(bool on) { toStdout_ = on; }
    // Opens (truncating) a log file; returns false if it cannot be opened.
    bool openFile(const std::string& path);
    void closeFile();

    // Capture for tests: every line written is also kept here. Clearing it also
    // ends a run of repeats (its count is written first).
    void setCapture(bool on);
    std::vector<std::string> captured() const;
    void clearCapture();
    bool contains(std::string_view needle) const;
    size_t count(std::string_view needle) const;

    // The process-wide log every part of the engine and the game writes to.
    static Log& get();

private:
    void emit(std::string_view prefix, std::string_view line, std::string_view suffix = {});
    void endRepeats();

    mutable std::mutex mutex_;  // the save store's writer thread also logs
    bool toStdout_ = true;
    std::FILE* file_ = nullptr;
    bool capture_ = false;
    std::vector<std::string> lines_;
    // The last line written, if it was an error, and how often it came again since.
    std::string lastError_;
    bool lastWasError_ = false;
    uint64_t repeats_ = 0;
};

inline Log& log() { return Log::get(); }

}  // namespace sk
