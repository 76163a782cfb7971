// Timed sequences: C++20 coroutines that a behaviour starts and owns.
//
//     sk::Sequence Door::openLater() {
//         co_await sk::waitSeconds(1.5f);   // scaled game seconds
//         open();
//         co_await sk::waitFrame();          // the next frame
//         co_await sk::waitUntil([this] { return passengerSeated; });
//     }
//     ...  startSequence(openLater());
//
// A sequence runs at once, inside startSequence, up to its first wait; later
// steps run in the frame's sequence phase. It stops when its behaviour is
// destroyed or its object deactivated (not when the behaviour is merely
// disabled), and a scene load stops every sequence. A MissingReference inside a
// step is logged and ends the sequence.
//
// Write sequences as member functions or free functions: a capturing lambda used
// as a coroutine does not keep its captures alive.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace sk {

enum class WaitKind { None, Frame, Seconds, Until };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;      // Seconds: game clock value to resume at
        float seconds = 0;        // Seconds: requested length, resolved when the wait starts
        uint64_t sinceFrame = 0;  // the frame in which the wait began
        std::function<bool()> until;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return bool(h_); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = WaitKind::Frame; }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().seconds = seconds;
        h.promise().resumeAt = -1;  // the engine fixes it from the game clock
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Sequence::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

inline WaitFrame waitFrame() { return {}; }
inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitUntil waitUntil(std::function<bool()> c) { return {std::move(c)}; }

}  // namespace sk
