// Save file I/O with POSIX calls, so that every step's failure is seen and the
// file is synced before it replaces the old one.
#include "save/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include "save/save_format.h"

namespace sk {
namespace {

// A save holds a few dozen keys; anything far bigger is not one of ours, and
// reading it whole could exhaust memory.
constexpr off_t kMaxSaveBytes = 16 * 1024 * 1024;

std::string errnoText(int err) { return std::strerror(err); }

std::string parentDirectory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the result: on some file systems a failed write
    // only shows up here.
    int close() {
        int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view data, int& err) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempRandomChars = 6;

// Creates "<path>.<6 random letters or digits>.tmp" exclusively, so that no two
// writers (two copies of the game, or a leftover of a killed one) ever write
// into the same temporary file. Returns the descriptor and sets `tmp`.
int createTemporary(const std::string& path, std::string& tmp, int& err) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device() ^
                         (static_cast<uint64_t>(::getpid()) << 16));
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + '.';
        uint64_t r = bits();
        for (size_t i = 0; i < kTempRandomChars; ++i, r /= 62) tmp += kChars[r % 62];
        tmp += kTempSuffix;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) return fd;
        err = errno;
        if (err != EEXIST) return -1;
    }
    return -1;
}

bool renameWithoutReplacing(const std::string& from, const std::string& to, int& err) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS) return false;
    // The file system cannot refuse to replace; look first instead.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

}  // namespace

SaveFileRead readSaveFile(const std::string& path) {
    SaveFileRead result;
    auto broken = [&](std::string problem) {
        result.state = SaveFileRead::State::Broken;
        result.problem = std::move(problem);
        result.contents = {};
        return result;
    };

    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        int err = errno;
        // No file (or no directory for it yet) is a fresh install.
        if (err == ENOENT || err == ENOTDIR) return result;
        return broken("it cannot be looked at: " + errnoText(err));
    }
    if (S_ISDIR(st.st_mode)) return broken("it is a directory, not a file");
    if (!S_ISREG(st.st_mode)) return broken("it is not a regular file");
    if (st.st_size > kMaxSaveBytes)
        return broken("it is " + std::to_string(st.st_size) + " bytes long, far too big for a save");

    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return broken("it cannot be opened: " + errnoText(errno));
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            // The file may have grown since stat; keep reading up to the limit.
            if (text.size() >= static_cast<size_t>(kMaxSaveBytes))
                return broken("it is far too big for a save");
            text.resize(std::max<size_t>(4096, text.size() * 2));
        }
        ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return broken("reading it failed: " + errnoText(errno));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);

    std::string problem;
    if (!parseSaveText(text, result.contents, problem)) return broken(std::move(problem));
    result.state = SaveFileRead::State::Loaded;
    return result;
}

std::string setBrokenSaveAside(const std::string& path, std::string& error) {
    std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    int err = 0;
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (renameWithoutReplacing(path, candidate, err)) return candidate;
        if (err != EEXIST) break;
    }
    error = errnoText(err);
    return {};
}

std::string writeSaveFileAtomically(const std::string& path, std::string_view text) {
    const std::string dir = parentDirectory(path);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create the directory " + dir + ": " + ec.message();

    std::string tmp;
    int createErr = 0;
    FileDescriptor fd(createTemporary(path, tmp, createErr));
    if (!fd.valid()) return "cannot create a temporary file next to " + path + ": " + errnoText(createErr);
    auto fail = [&](const std::string& what, int err) {
        if (fd.valid()) fd.close();
        ::unlink(tmp.c_str());
        return what + tmp + ": " + errnoText(err);
    };
    int err = 0;
    if (!writeAll(fd.get(), text, err)) return fail("cannot write ", err);
    if (::fsync(fd.get()) != 0) return fail("cannot sync ", errno);
    if (fd.close() != 0) return fail("cannot close ", errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return "cannot rename " + tmp + " to " + path + ": " + errnoText(err);
    }
    // The rename itself is only durable once the directory is synced. The new
    // file is already in place, so a directory that cannot be synced is no
    // reason to report the save as failed.
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid()) ::fsync(dirFd.get());
    return {};
}

std::string resolveSaveLink(const std::string& path) {
    std::string current = path;
    // As many links as the kernel follows; a longer chain (or a loop) is left
    // for reading and writing to report.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0) return current;
        if (static_cast<size_t>(n) == target.size()) return current;  // changed while being read
        target.resize(static_cast<size_t>(n));
        current = target[0] == '/' ? target : parentDirectory(current) + "/" + target;
    }
    return current;
}

bool isSaveTemporaryName(std::string_view saveName, std::string_view name) {
    if (!name.starts_with(saveName)) return false;
    name.remove_prefix(saveName.size());
    if (name == kTempSuffix) return true;
    if (name.size() != 1 + kTempRandomChars + kTempSuffix.size() || name[0] != '.' ||
        !name.ends_with(kTempSuffix))
        return false;
    for (size_t i = 1; i <= kTempRandomChars; ++i) {
        char c = name[i];
        bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

int removeStaleSaveTemporaries(const std::string& path) {
    const std::string dir = parentDirectory(path);
    const std::string saveName = baseName(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (isSaveTemporaryName(saveName, e->d_name)) stale.emplace_back(e->d_name);
    ::closedir(d);
    int removed = 0;
    for (const auto& name : stale) {
        const std::string full = dir + "/" + name;
        struct stat st;
        // Only plain files: anything else of that name was not made by a save.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace sk
