// The claim of one running copy of the game on a save file: an advisory lock
// (flock) on "<save>.lock", held for the life of the store. flock locks belong
// to an open file, not to a process, so two stores in one process exclude each
// other as two processes do, and the kernel lets go when the process dies,
// however it dies. The lock file is left in place: removing it would let a
// third copy lock a new file while the second still holds the old one.
#pragma once

#include <string>

namespace sk {

class SaveLock {
public:
    enum class State {
        Held,        // this store owns the save
        InUse,       // another copy of the game holds it
        Unavailable  // no lock file could be made (no directory yet, read-only)
    };

    SaveLock() = default;
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Tries once, without waiting, to lock "<savePath>.lock", creating the
    // save's directory and the lock file if need be. A held lock stays held.
    State acquire(const std::string& savePath);
    bool held() const { return fd_ >= 0; }

    static std::string lockPath(const std::string& savePath) { return savePath + ".lock"; }

private:
    int fd_ = -1;
};

}  // namespace sk
