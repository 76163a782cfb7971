#include "engine/platform.h"

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

#include "engine/log.h"
#include "engine/text.h"

extern char** environ;

namespace sk {

namespace {

constexpr const char* kOpener = "xdg-open";

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Empty when the link may be opened, otherwise why not. Only known schemes pass,
// which also keeps out links starting with '-' (the opener has no "--" to end
// its options, so such a link would be read as one). Control characters are
// refused because an embedded NUL would silently cut the argument short.
const char* refusal(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://") &&
        !startsWithNoCase(url, "market://"))
        return "only http://, https:// and market:// links are opened";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "the link contains a control character";
    return nullptr;
}

void logOpenError(const std::string& url, std::string_view reason, std::string_view detail = {}) {
    LineBuffer line;
    line.append("Cannot open URL ");
    // A refused link may hold control characters; written raw, a newline in it
    // would forge a log line of its own.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            constexpr char kHex[] = "0123456789abcdef";
            char esc[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            line.append(std::string_view(esc, 4));
        } else {
            line.append(static_cast<char>(c));
        }
    }
    line.append(": ");
    line.append(reason);
    if (!detail.empty()) {
        line.append(" (");
        line.append(detail);
        line.append(')');
    }
    log().error(line.view());
}

}  // namespace

Platform::Platform(bool recordUrls) : recordUrls_(recordUrls) {}

Platform::~Platform() {
    // Openers still running are not waited for (the game must not hang on
    // quit); they are left to finish on their own.
    collectFinishedOpeners();
}

void Platform::openUrl(const std::string& url) {
    collectFinishedOpeners();
    if (const char* why = refusal(url)) {
        logOpenError(url, why);
        return;
    }
    LineBuffer line;
    line.append("Opening URL: ");
    line.append(url);
    log().info(line.view());
    openedUrls_.push_back(url);
    if (recordUrls_) return;

    // The opener gets the link as one argument of its own through the argument
    // vector; no shell sees it, so spaces, quotes, ';' or "$(...)" in a link are
    // just characters of the link.
    std::string opener = kOpener;
    std::string arg = url;
    char* argv[] = {opener.data(), arg.data(), nullptr};

    // The game's threads may block signals; the opener should start with none
    // blocked, as if started from a desktop.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int err = posix_spawnp(&pid, kOpener, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        if (err == ENOENT)
            logOpenError(url, "no URL opener (xdg-open) found on PATH");
        else
            logOpenError(url, "the URL opener (xdg-open) could not be started", std::strerror(err));
        return;
    }
    // The opener is reaped later, without blocking, by waiting on its own pid
    // only (see collectFinishedOpeners). A SIGCHLD handler or waiting for any
    // child would steal the exit status of children other parts of the program
    // start; a double fork would need fork() in a threaded process.
    running_.push_back(Opener{pid, url});
}

void Platform::collectFinishedOpeners() {
    for (size_t i = 0; i < running_.size();) {
        int status = 0;
        pid_t r = waitpid(running_[i].pid, &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        if (r == running_[i].pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
                logOpenError(running_[i].url, "the URL opener (xdg-open) could not be run");
            } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                LineBuffer code;
                code.append("exit code ");
                code.append(WEXITSTATUS(status));
                logOpenError(running_[i].url, "the URL opener (xdg-open) failed", code.view());
            } else if (WIFSIGNALED(status)) {
                LineBuffer sig;
                sig.append("signal ");
                sig.append(WTERMSIG(status));
                logOpenError(running_[i].url, "the URL opener (xdg-open) was killed", sig.view());
            }
        } else if (errno == EINTR) {
            continue;
        }
        // Finished, or no longer ours to wait for (ECHILD: already reaped
        // elsewhere, e.g. with SIGCHLD ignored).
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace sk
