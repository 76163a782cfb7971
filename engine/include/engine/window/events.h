// Reads the window's events (SDL) and hands them to the input router: mouse,
// fingers, keys, game controllers and the accelerometer. The window layer
// acts on a few keys itself: F11 switches full screen, F3 the frame-time
// overlay; neither reaches the game.
#pragma once

#include <memory>

namespace sk {

class InputRouter;
class Window;

struct PumpResult {
    bool quit = false;           // the window was closed
    bool toggleFrameTimes = false;
    bool resized = false;
};

// An event put into the window's own queue, so it travels the same way a
// real one does (tests, scripted demos). Positions are in window pixels.
struct SyntheticEvent {
    enum Kind { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp, KeyDown, KeyUp, Close } kind = MouseDown;
    float x = 0, y = 0;
    long long finger = 0;
    int key = 0;  // engine key code
};

class EventPump {
public:
    explicit EventPump(Window& window);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    PumpResult pump(InputRouter& router);
    // Queues an event for the next pump().
    void post(const SyntheticEvent& event);
    int controllerCount() const;
    bool hasAccelerometer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sk
