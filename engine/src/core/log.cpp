// The process-wide log: stdout, an optional file, and a capture buffer for tests.
#include "engine/log.h"

#include "engine/scene_object.h"

namespace sk {

// Sends each line to stdout, an open file and a capture list, whichever are on, and folds an error
// that repeats into a count. write is the way in: it either counts a repeat or settles the old
// count through endRepeats and then calls emit. Flushing, changing the file and clearing the
// capture also settle the count and forget the last error. One mutex guards the state; emit and
// endRepeats take no lock themselves and rely on the caller holding it.
Log::Log() { lastError_.reserve(256); }
Log::~Log() { closeFile(); }

Log& Log::get() {
    static Log instance;
    return instance;
}

void Log::emit(std::string_view prefix, std::string_view line, std::string_view suffix) {
    for (std::FILE* f : {toStdout_ ? stdout : nullptr, file_}) {
        if (!f) continue;
        for (std::string_view piece : {prefix, line, suffix})
            if (!piece.empty()) std::fwrite(piece.data(), 1, piece.size(), f);
        std::fputc('\n', f);
    }
    if (capture_) {
        std::string s;
        s.reserve(prefix.size() + line.size() + suffix.size());
        s.append(prefix).append(line).append(suffix);
        lines_.push_back(std::move(s));
    }
}

void Log::endRepeats() {
    if (repeats_ == 0) return;
    char suffix[48];
    // The largest 64-bit count has 20 digits, which makes 38 characters, so the text fits the
    // buffer and n is its true length.
    int n = repeats_ == 1 ? std::snprintf(suffix, sizeof suffix, " (repeated once)")
                          : std::snprintf(suffix, sizeof suffix, " (repeated %llu times)",
                                          static_cast<unsigned long long>(repeats_));
    emit("error: ", lastError_, std::string_view(suffix, static_cast<size_t>(n)));
    repeats_ = 0;
}

void Log::write(LogLevel level, std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only an error right after the same error is folded. Errors A, A, B give "error: A", "error:
    // A (repeated once)" and "error: B".
    if (level == LogLevel::Error && lastWasError_ && line == lastError_) {
        // The count restarts at zero here but lastError_ stays, so a long run gives one counted
        // line per kRepeatReport repeats.
        if (++repeats_ == kRepeatReport) endRepeats();
        return;
    }
    endRepeats();
    std::string_view prefix = "";
    if (level == LogLevel::Warning) prefix = "warning: ";
    if (level == LogLevel::Error) prefix = "error: ";
    emit(prefix, line);
    lastWasError_ = level == LogLevel::Error;
    // Stored after endRepeats, which still needed the previous text to write its count.
    if (lastWasError_) lastError_.assign(line);
}

void Log::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    endRepeats();
    lastWasError_ = false;  // what follows the count is written in full again
    if (file_) std::fflush(file_);
    if (toStdout_) std::fflush(stdout);
}

bool Log::openFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    endRepeats();
    lastWasError_ = false;
    if (file_) std::fclose(file_);
    // If opening fails, file_ is null and the log goes on without a file.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Log::closeFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    endRepeats();
    lastWasError_ = false;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::setCapture(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    capture_ = on;
}

std::vector<std::string> Log::captured() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void Log::clearCapture() {
    std::lock_guard<std::mutex> lock(mutex_);
    endRepeats();
    lastWasError_ = false;
    lines_.clear();
}

// Leaves the locking to count; taking the mutex here as well would lock it twice on one thread.
bool Log::contains(std::string_view needle) const { return count(needle) > 0; }

size_t Log::count(std::string_view needle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace sk
