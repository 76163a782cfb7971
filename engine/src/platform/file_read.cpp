// Bounded reads of regular files. The path is opened without blocking and
// checked on the open descriptor, so a FIFO or device put in place of a file
// between a check and the open cannot stall the read.
#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sk {
namespace {

std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

template <class Buffer>
FileRead readInto(const std::string& path, size_t maxBytes, Buffer& out, std::string& error) {
    out.clear();
    error.clear();
    auto fail = [&](const std::string& why) {
        out.clear();
        error = path + ": " + why;
        return FileRead::Failed;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) {
            error = path + ": no such file";
            return FileRead::Missing;
        }
        if (e == ELOOP) return fail("the path is a loop of symbolic links");
        if (e == EISDIR) return fail("is a directory, not a file");
        return fail(std::string("cannot be opened (") + std::strerror(e) + ")");
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(std::string("cannot be examined (") + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) return fail(std::string("is ") + kindOf(st.st_mode) + ", not a regular file");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail("is " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, larger than the " +
                    sizeText(maxBytes) + " this kind of file may have");
    // The file may change while it is read: read at most one byte past the
    // limit, whatever its size said.
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > maxBytes) return fail("grew past the " + sizeText(maxBytes) + " this kind of file may have");
            out.resize(std::min(maxBytes + 1, out.size() + 4096));
        }
        ssize_t n = ::read(fd.get(), reinterpret_cast<char*>(out.data()) + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > maxBytes) return fail("grew past the " + sizeText(maxBytes) + " this kind of file may have");
    out.resize(got);
    return FileRead::Ok;
}

}  // namespace

FileRead readFileLimited(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
    return readInto(path, maxBytes, out, error);
}

FileRead readFileLimited(const std::string& path, size_t maxBytes, std::vector<unsigned char>& out,
                         std::string& error) {
    return readInto(path, maxBytes, out, error);
}

}  // namespace sk
