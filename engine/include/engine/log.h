// The engine log: one stream of lines that goes to standard output, an optional
// file and, in tests, a capture buffer. Game log lines must appear exactly as the
// game writes them, so the log adds no prefixes of its own to info lines.
#pragma once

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

    void setStdout(bool on) { toStdout_ = on; }
    // Opens (truncating) a log file; returns false if it cannot be opened.
    bool openFile(const std::string& path);
    void closeFile();

    // Capture for tests: every line written is also kept here.
    void setCapture(bool on);
    std::vector<std::string> captured() const;
    void clearCapture();
    bool contains(std::string_view needle) const;
    size_t count(std::string_view needle) const;

    // The process-wide log every part of the engine and the game writes to.
    static Log& get();

private:
    mutable std::mutex mutex_;  // the save store's writer thread also logs
    bool toStdout_ = true;
    std::FILE* file_ = nullptr;
    bool capture_ = false;
    std::vector<std::string> lines_;
};

inline Log& log() { return Log::get(); }

}  // namespace sk
