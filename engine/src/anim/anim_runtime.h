// An animator's definitions turned into flat arrays of indices, so that a frame
// compares no names and allocates nothing. Made by compileAnimator from the
// scene-file fields; the same pass reports what is wrong with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/ui/widgets.h"
#include "engine/visual/mesh_renderer.h"

namespace sk::detail {

// Rotation tracks hold quaternion keys (x, y, z, w) whatever the scene file
// wrote (anim_rotation.h).
enum class AnimProp : uint8_t { Position, Scale, Rotation, Active, Color, Float, Sprite, Fill };

// Small records for what a frame reads; the names they need sit in side
// arrays (targetPaths, names) that only building reads.
struct RtTarget {
    ObjectRef object;
    Ref<MeshRenderer> renderer;
    Ref<Image> image;
};

struct RtTrack {
    AnimProp prop;
    bool stepped;
    bool constant;      // every key holds the same values
    uint8_t width;      // values per key
    uint32_t target;    // into targets
    uint32_t firstKey;  // into times; values start at firstValue
    uint32_t keyCount;
    uint32_t firstValue;
    uint32_t clip, index;  // the definition, for sprite names
    uint32_t cursor;       // the first key after the time last sampled: clocks mostly move forward
    uint32_t name;         // material property, into names
    // A colour track's property, told apart from its name once: the two
    // colours every material has are written without a name look-up.
    enum class ColorSlot : uint8_t { Named, Base, Emission } colorSlot = ColorSlot::Named;
    // A transform track's last look at its target: the times [heldFrom,
    // heldTo) over which the value it wrote or compared stays the same (an
    // empty range while it moves) and the transform's version after that. A
    // clock inside the range on a transform nobody wrote since has the value
    // already, so the frame skips the track without sampling it.
    float heldFrom = kNeverHeld, heldTo = -kNeverHeld;
    uint32_t seenVersion = 0;

    static constexpr float kNeverHeld = 3.0e38f;
    void forgetHeld() { heldFrom = kNeverHeld, heldTo = -kNeverHeld; }
};

struct RtEvent {
    float time;
    std::string op;
    OpArg arg;  // every kind the text reads as is filled; `kind` is set per receiver
    bool hasArg;
    bool isInt, isFloat, isBool;
};

struct RtClip {
    float length;
    bool loop;
    uint32_t firstTrack, trackCount;
    uint32_t firstEvent, eventCount;  // sorted by time
    uint32_t firstEnd, endCount;
};

struct RtCondition {
    uint32_t param;
    bool value;
};

struct RtTransition {
    int to;
    bool atEnd;
    uint32_t firstCondition, conditionCount;
};

struct RtState {
    int clip;  // -1: none
    uint32_t firstTransition, transitionCount;
};

struct AnimRuntime {
    bool built = false;
    uint32_t generation = 0;  // bumped by every rebuild
    int defaultState = -1;
    std::vector<RtTarget> targets;
    std::vector<std::string> targetPaths;  // one per target
    std::vector<std::string> names;        // material properties of the tracks
    std::vector<RtTrack> tracks;
    std::vector<float> times;
    std::vector<uint8_t> holds;  // one per key: 1 if the next key of its track has the same values
    std::vector<float> values;
    std::vector<RtEvent> events;
    std::vector<RtClip> clips;  // one per definition, in order
    std::vector<RtCondition> conditions;
    std::vector<RtTransition> transitions;
    std::vector<RtState> states;  // one per definition, or one made for the first clip

    void clear();
    // The live list: animators between onEnable and onDisable, of every engine.
    static void add(Animator& a);
    static void remove(Animator& a);
    static void compact();
};

// Checks the animator's fields, reporting every problem to `check`; with `out`
// also fills the runtime, leaving out what was reported.
void compileAnimator(const Animator& a, FieldCheck& check, AnimRuntime* out);

// Reads an event's argument text as each kind it can be.
void parseEventArg(RtEvent& e, const std::string& text);

}  // namespace sk::detail
