// What the game asks of the machine it runs on: which kind of platform it is,
// opening a web or store link, and quitting.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace sk {

enum class PlatformKind { Device, Desktop, Editor };

class Platform {
public:
    // recordUrls: headless runs and tests only note the links the game opens;
    // otherwise the desktop's URL opener is started for each one.
    explicit Platform(bool recordUrls = true);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Always a device unless a debug option says otherwise: the game's keyboard
    // path for the editor kind ignores the on-screen pedals, so reporting it by
    // accident would leave the pedals dead.
    PlatformKind kind() const { return kind_; }
    void setKind(PlatformKind kind) { kind_ = kind; }

    // Opens an http://, https:// or market:// link. Anything else (including a
    // link starting with '-', which the opener would read as an option) is
    // refused with an error line. Never blocks and never stops the game: a
    // missing or failing opener only logs an error.
    void openUrl(const std::string& url);
    bool recordsUrls() const { return recordUrls_; }
    // The links accepted so far, in order (in both modes).
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // Collects openers that have finished, logging any that failed. Called by
    // openUrl and safe to call every frame (it does nothing while none run).
    void collectFinishedOpeners();
    size_t runningOpeners() const { return running_.size(); }

    // The engine flushes the store and leaves its loop when it sees this.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    struct Opener {
        pid_t pid;
        std::string url;
    };

    bool recordUrls_;
    PlatformKind kind_ = PlatformKind::Device;
    bool quitRequested_ = false;
    std::vector<std::string> openedUrls_;
    std::vector<Opener> running_;
};

}  // namespace sk
