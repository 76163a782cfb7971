// The save's advisory lock.
#include "save/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace sk {

SaveLock::~SaveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

SaveLock::State SaveLock::acquire(const std::string& savePath) {
    if (fd_ >= 0) return State::Held;
    const std::filesystem::path dir = std::filesystem::path(savePath).parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    const std::string path = lockPath(savePath);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return State::Unavailable;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return State::Held;
        }
        int err = errno;
        if (err == EINTR) continue;
        ::close(fd);
        // Any other failure (a file system without locks) leaves the save
        // usable as it was before there was a lock.
        return err == EWOULDBLOCK ? State::InUse : State::Unavailable;
    }
}

}  // namespace sk
