// The soak bot.
#include "bots/soak_bot.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"

namespace sktools {
namespace {

using namespace sk;

constexpr int kFramesPerMinute = 60 * 60;  // headless runs step 1/60 s frames
constexpr int kPoseCheckFrames = 30;
constexpr int kMaxNanLines = 20;           // then only the count in the minute line
constexpr int kHoldPointers = 3;
constexpr int kFirstHoldPointer = 70;      // clear of the scripted players' own pointers
constexpr int kTapPointer = 69;
constexpr int kReturnFrames = 5 * 60;

// Controls that take the player out of the level.
bool leavesTheLevel(const std::string& name) {
    // Whole names are compared, so a control with a longer name still gets pressed; returnToLevel
    // brings the run back if that leaves the scene.
    return name == "Home" || name == "Next" || name == "Quit" || name == "Exit";
}

// The process's resident memory in kB, from /proc/self/statm (read without
// allocating), or -1.
long residentKb() {
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // One byte is kept free for the terminator that strtol needs.
    char buf[128];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return -1;
    buf[n] = '\0';
    char* end = nullptr;
    std::strtol(buf, &end, 10);                 // total size
    long resident = std::strtol(end, nullptr, 10);
    // The file counts pages: with 4096-byte pages, 2500 resident pages give 2500 * 4 = 10000 kB.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::string pathOf(const SceneObject& o) {
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

bool isNan(const Vec3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool isNan(const Quat& q) { return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w); }

// Raw pointers, good only within the step that collected them; act() gathers them anew each time.
struct Control {
    SceneObject* object;
    UiRect* rect;
};

// A hold outlasts the step that began it, so it keeps an ObjectRef, which can be tested for an
// object that has since gone.
struct Hold {
    bool down = false;
    ObjectRef object;
    uint64_t releaseFrame = 0;
    Vec2 centre{0};
    Vec2 at{0};
    float reach = 0;  // how far from the centre drags go
};

class SoakState {
public:
    // The seed fixes the sequence of draws, so adding or reordering a draw changes all later play
    // for the same seed. The scene active here is the one the run returns to.
    explicit SoakState(Engine& e) : e_(e), rng_(e.config().seed * 2654435761u + 97) {
        taps_.reserve(64);
        holdables_.reserve(64);
        startScene_ = e_.scenes().activeIndex();
    }

    // One step of play; returns the frames to wait before the next.
    int act() {
        // Held and tapped pointers are dealt with first, so a finger whose time is up frees its
        // slot for a new hold in the same step.
        const uint64_t frame = e_.time().frameCount;
        UiPointer& pointer = e_.ui().pointer();
        for (int i = 0; i < kHoldPointers; ++i) {
            Hold& h = holds_[static_cast<size_t>(i)];
            if (!h.down) continue;
            if (frame >= h.releaseFrame || !h.object) {
                pointer.pointerUp(kFirstHoldPointer + i, h.at);
                h.down = false;
            } else if (rng_.value() < 0.5f) {
                // A random point between 30% and 100% of reach from the centre. With a 200 by 80
                // control, reach is 100, so a drag can pass beyond its shorter sides, as a sliding
                // thumb does.
                float angle = rng_.range(0.0f, 6.2831853f);
                float r = rng_.range(0.3f, 1.0f) * h.reach;
                h.at = h.centre + Vec2(std::cos(angle), std::sin(angle)) * r;
                pointer.pointerMove(kFirstHoldPointer + i, h.at);
            }
        }
        if (tapDown_) {
            pointer.pointerUp(kTapPointer, tapAt_);
            tapDown_ = false;
        }
        returnToLevel(frame);

        collectControls();
        // Mostly driving: pedals, steering and triggers held; now and then a
        // button (which may pause); while paused, the pause screen's buttons.
        const bool paused = e_.timeScale() == 0.0f;
        // One roll decides the step. While playing with both lists filled, below 0.05 taps, 0.05
        // to 0.8 holds and the rest does nothing; while paused, below 0.5 taps and no new hold
        // starts.
        const float roll = rng_.value();
        if (!taps_.empty() && (paused ? roll < 0.5f : roll < 0.05f)) {
            tap(taps_[static_cast<size_t>(rng_.range(0, static_cast<int>(taps_.size())))]);
        } else if (!paused && !holdables_.empty() && roll < 0.8f) {
            const Control& c = holdables_[static_cast<size_t>(rng_.range(0, static_cast<int>(holdables_.size())))];
            startHold(c, landing(c), frame);
        }
        return rng_.range(2, 30);
    }

    // Checks every pose; counts and reports those that are not numbers.
    void checkPoses() {
        e_.forEachObject([this](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            if (!isNan(o.transform().position()) && !isNan(o.transform().rotation())) return;
            ++nanPoses_;
            if (nanPoses_ <= kMaxNanLines)
                log().printError("soak: NaN pose on ", pathOf(o), " at frame ", e_.time().frameCount);
        });
    }

    // soak() loops for ever, so this line comes when its coroutine frame is destroyed. The engine
    // must still be alive then, as its clock is read here.
    ~SoakState() {
        log().print("soak: end at frame ", e_.time().frameCount, ", rss ", residentKb(), " kB, ", nanPoses_,
                    " NaN poses");
    }

    void reportMinute(int minute) {
        log().print("soak: minute ", minute, ", rss ", residentKb(), " kB, ", nanPoses_, " NaN poses, game time ",
                    static_cast<long>(e_.time().time), " s");
    }

private:
    // Somewhere on the control, as a thumb lands.
    Vec2 landing(const Control& c) {
        Vec2 size = c.rect->screenRect().size();
        // Lands within the middle 60% of each side: on a control 100 wide, at most 30 from the
        // centre.
        return c.rect->center() + (Vec2(rng_.value(), rng_.value()) - Vec2(0.5f)) * size * 0.6f;
    }

    void tap(const Control& c) {
        tapAt_ = landing(c);
        e_.ui().pointer().pointerDown(kTapPointer, tapAt_);
        tapDown_ = true;  // released at the next step, on the same spot
    }

    void collectControls() {
        // clear() keeps the capacity, so rescanning reuses the same storage and doesn't add noise
        // to the memory figures.
        taps_.clear();
        holdables_.clear();
        e_.forEachObject([this](SceneObject& o) {
            if (!o.activeInHierarchy() || leavesTheLevel(o.name())) return;
            UiRect* rect = o.get<UiRect>();
            if (!rect) return;
            bool handler = false, button = false;
            for (auto& c : o.components()) {
                if (!c->isActiveAndEnabled() || !isPointerHandler(*c)) continue;
                handler = true;
                // One enabled Button makes the whole object a tap target, even when other handlers
                // sit beside it.
                if (c->type().isA(typeOf<Button>())) button = true;
            }
            if (handler) (button ? taps_ : holdables_).push_back({&o, rect});
        });
    }

    // Takes the first free slot, whose index also fixes the pointer id (70 to 72). With all three
    // in use, nothing happens.
    void startHold(const Control& c, Vec2 at, uint64_t frame) {
        for (int i = 0; i < kHoldPointers; ++i) {
            Hold& h = holds_[static_cast<size_t>(i)];
            if (h.down) {
                if (h.object.get() == c.object) return;  // already held
                continue;
            }
            h.down = true;
            h.object = ObjectRef(c.object);
            // Between 12 frames and about 6 seconds at 60 frames a second.
            h.releaseFrame = frame + static_cast<uint64_t>(rng_.range(12, 6 * 60));
            h.centre = c.rect->center();
            h.at = at;
            Vec2 size = c.rect->screenRect().size();
            h.reach = 0.5f * std::fmax(size.x, size.y);
            e_.ui().pointer().pointerDown(kFirstHoldPointer + i, at);
            return;
        }
    }

    // Zero in awaySince_ means not away. The scene is reloaded only after 300 frames elsewhere,
    // and coming back sooner resets the wait. A negative start index turns this off.
    void returnToLevel(uint64_t frame) {
        if (startScene_ < 0 || e_.scenes().activeIndex() == startScene_) {
            awaySince_ = 0;
            return;
        }
        if (awaySince_ == 0) awaySince_ = frame;
        if (frame - awaySince_ < kReturnFrames) return;
        log().print("soak: back to ", e_.scenes().nameAt(startScene_));
        e_.scenes().load(startScene_);
        awaySince_ = 0;
    }

    Engine& e_;
    Random rng_;
    std::vector<Control> taps_;       // buttons
    std::vector<Control> holdables_;  // everything else that takes a pointer
    std::array<Hold, kHoldPointers> holds_{};
    bool tapDown_ = false;
    Vec2 tapAt_{0};
    int startScene_ = -1;
    uint64_t awaySince_ = 0;
    long nanPoses_ = 0;
};

}  // namespace

PlayerTask soak(Player& p) {
    SoakState state(p.engine());
    const uint64_t start = p.engine().time().frameCount;
    // Acting and checking are both due on the first pass, as their deadlines equal the start
    // frame.
    uint64_t nextAct = start, nextCheck = start, nextMinute = start + kFramesPerMinute;
    int minute = 0;
    state.reportMinute(0);
    for (;;) {
        co_await p.waitFrames(1);
        const uint64_t frame = p.engine().time().frameCount;
        if (frame >= nextAct) nextAct = frame + static_cast<uint64_t>(state.act());
        if (frame >= nextCheck) {
            state.checkPoses();
            nextCheck = frame + kPoseCheckFrames;
        }
        if (frame >= nextMinute) {
            state.reportMinute(++minute);
            // Added to the old deadline rather than to the current frame, so a late report doesn't
            // shift the later ones.
            nextMinute += kFramesPerMinute;
        }
    }
}

}  // namespace sktools
