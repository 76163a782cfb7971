// Keyboard, pointer axes, scroll and device tilt, as the game's behaviours read
// them. The window layer or a scripted player feeds it; the engine calls
// beginFrame() at the start of every frame.
//
// Everything fed between two beginFrame() calls becomes visible together at the
// second one and then stays fixed for the whole frame, so every hook in a frame
// sees the same input, whichever order the feeding and the hooks ran in, and an
// event fed late in a frame is seen in the next one rather than lost.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "engine/math.h"

namespace sk {

// Key codes, in the numbering the scene files use: printable keys by their
// lower-case character code.
namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int k0 = '0', k1 = '1', k2 = '2', k3 = '3', k4 = '4';
inline constexpr int k5 = '5', k6 = '6', k7 = '7', k8 = '8', k9 = '9';
inline constexpr int kA = 'a', kB = 'b', kC = 'c', kD = 'd', kE = 'e', kF = 'f', kG = 'g';
inline constexpr int kH = 'h', kI = 'i', kJ = 'j', kK = 'k', kL = 'l', kM = 'm', kN = 'n';
inline constexpr int kO = 'o', kP = 'p', kQ = 'q', kR = 'r', kS = 's', kT = 't', kU = 'u';
inline constexpr int kV = 'v', kW = 'w', kX = 'x', kY = 'y', kZ = 'z';
inline constexpr int kUp = 273;
inline constexpr int kDown = 274;
inline constexpr int kRight = 275;
inline constexpr int kLeft = 276;
inline constexpr int kF1 = 282, kF2 = 283, kF3 = 284, kF4 = 285, kF5 = 286, kF6 = 287;
inline constexpr int kF7 = 288, kF8 = 289, kF9 = 290, kF10 = 291, kF11 = 292, kF12 = 293;
inline constexpr int kPageUp = 280;
inline constexpr int kPageDown = 281;
inline constexpr int kRightShift = 303;
inline constexpr int kLeftShift = 304;
inline constexpr int kRightControl = 305;
inline constexpr int kLeftControl = 306;
// Codes from 0 up to (not including) this are tracked; others are ignored.
inline constexpr int kCount = 512;
}  // namespace key

class Input {
public:
    // At most this many externally driven axes at once, names up to kMaxAxisName
    // bytes; the table is fixed so that feeding and reading never allocate.
    static constexpr int kMaxAxes = 16;
    static constexpr size_t kMaxAxisName = 31;

    Input();

    // --- feeding (window, scripted players) ---
    // Pressing a key that is already held does nothing (keyboard auto-repeat).
    void pressKey(int code);
    void releaseKey(int code);
    // An externally driven value for a named axis (a controller stick, a bot's
    // steering); added to what the keys give. Stays until changed or cleared.
    // A new name beyond the table's room, or too long a name, is refused with an
    // error line.
    void setAxis(std::string_view name, float value);
    void clearAxis(std::string_view name);
    // Pointer movement over the coming frame, read through "Mouse X" / "Mouse Y".
    void setMouseDelta(Vec2 delta);
    // Scroll wheel steps; several in one frame add up.
    void addScroll(float amount);
    // Device tilt in g: a phone lying flat on its back reads (0, 0, -1).
    void setAcceleration(Vec3 g);
    // A phone's back key: a tap of Escape (down for one frame, not held).
    void pressBack();

    // --- frame boundary ---
    void beginFrame();

    // --- reading (never allocates) ---
    bool keyDown(int code) const;  // went down this frame
    bool keyHeld(int code) const;
    bool keyUp(int code) const;    // released this frame
    // "Horizontal": Left/a -1, Right/d +1; "Vertical": Down/s -1, Up/w +1; each
    // plus its external value, clamped to [-1, 1]. "Mouse X" / "Mouse Y": the
    // pointer delta plus any external value. Other names: the external value if
    // one is set, otherwise 0.
    float axis(std::string_view name) const;
    float scroll() const { return scroll_; }
    Vec3 acceleration() const { return acceleration_; }
    bool backPressed() const { return keyDown(key::kEscape); }

private:
    using KeySet = std::bitset<key::kCount>;

    struct AxisSlot {
        std::array<char, kMaxAxisName> name{};
        uint8_t length = 0;  // 0: free slot
        float value = 0.0f;
        std::string_view view() const { return std::string_view(name.data(), length); }
    };
    using AxisTable = std::array<AxisSlot, kMaxAxes>;

    static bool validKey(int code) { return code >= 0 && code < key::kCount; }
    static float externalValue(const AxisTable& table, std::string_view name);
    float keyAxis(int negA, int negB, int posA, int posB) const;

    // What feeding has changed since the last beginFrame.
    KeySet liveHeld_;
    KeySet pendingDown_;
    KeySet pendingUp_;
    AxisTable liveAxes_{};
    Vec2 pendingMouse_{0.0f};
    float pendingScroll_ = 0.0f;
    Vec3 liveAcceleration_{0.0f, 0.0f, -1.0f};

    // What this frame reads.
    KeySet held_;
    KeySet down_;
    KeySet up_;
    AxisTable axes_{};
    Vec2 mouse_{0.0f};
    float scroll_ = 0.0f;
    Vec3 acceleration_{0.0f, 0.0f, -1.0f};
};

}  // namespace sk
