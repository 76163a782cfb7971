// The process-wide log: stdout, an optional file, and a capture buffer for tests.
#include "engine/log.h"

#include "engine/scene_object.h"

namespace sk {

Log::Log() = default;
Log::~Log() { closeFile(); }

Log& Log::get() {
    static Log instance;
    return instance;
}

void Log::write(LogLevel level, std::string_view line) {
    std::string_view prefix = "";
    if (level == LogLevel::Warning) prefix = "warning: ";
    if (level == LogLevel::Error) prefix = "error: ";
    std::lock_guard<std::mutex> lock(mutex_);
    if (toStdout_) {
        std::fwrite(prefix.data(), 1, prefix.size(), stdout);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (file_) {
        std::fwrite(prefix.data(), 1, prefix.size(), file_);
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
    }
    if (capture_) {
        std::string s;
        s.reserve(prefix.size() + line.size());
        s.append(prefix).append(line);
        lines_.push_back(std::move(s));
    }
}

bool Log::openFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Log::closeFile() {
    std::lock_guard<std::mutex> lock(mutex_);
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
    lines_.clear();
}

bool Log::contains(std::string_view needle) const { return count(needle) > 0; }

size_t Log::count(std::string_view needle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace sk
