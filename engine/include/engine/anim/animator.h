// Animators: keyframed clips played on an object and its children, chosen by a
// small state machine over bool parameters. A scene file describes everything
// inline (docs/animation.md has the syntax); scripts set and read the bools,
// change the playback speed and switch the component on and off.
//
// Playback: the engine advances every enabled animator on an active object once
// per frame, right after the every-frame hooks, by the scaled frame time times
// `speed` (so a time scale of 0 freezes it). Each advance first takes the first
// transition of the current state whose conditions hold, then moves the clip's
// time, fires the events passed over (each once per pass, even when one frame
// jumps over several), and writes the tracks' values at the new time.
//
// Enabled flag: a disabled animator does not advance and writes nothing.
// Enabling it again starts over from the default state at time 0 unless
// `restartOnEnable` is false (a jet path starts when enabled); bools keep their
// values. A copy of the object carries the animator's state over and animates
// the copy's own children.
//
// Targets are found by path when the animator is created (or build() is
// called) and again, for any that went missing, when it is enabled. A target
// that was destroyed is skipped; nothing else changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/scene_object.h"

namespace sk {

// ---- what a scene file writes ---------------------------------------------------

// One animated value on one object. `keys` are [time, values...] rows, the
// number of values fixed by the property:
//   "position", "scale"  3 (local)
//   "rotation"           3 Euler degrees (interpolated per angle, so full turns
//                        work) or 4 quaternion x, y, z, w (spherical)
//   "active"             1: 0 or 1, always stepped
//   "color"              3 or 4: the colour property `name` ("_Color" if empty)
//                        of the object's renderer's own material copy
//   "float"              1: the float property `name` of that material
//   "sprite"             1: an index into `sprites`, for the object's Image; stepped
//   "fill"               1: the Image's fill amount
struct AnimTrack {
    std::string path;  // under the animator's object; "" is the object itself
    std::string property;
    std::string name;                  // material property, for "color" and "float"
    std::string interpolation = "linear";  // or "stepped"
    Array<Array<float>> keys;
    Array<std::string> sprites;

    static void describe(StructBuilder<AnimTrack>& b) {
        b.field("path", &AnimTrack::path);
        b.field("property", &AnimTrack::property);
        b.field("name", &AnimTrack::name);
        b.field("interpolation", &AnimTrack::interpolation);
        b.field("keys", &AnimTrack::keys);
        b.field("sprites", &AnimTrack::sprites);
    }
};

// Calls the operation `op` on the components of the animator's object that
// declare it (as a message). `arg`, if not empty, is read as each receiver's
// argument kind: an integer, a number, true / false, or the text itself.
struct AnimEvent {
    float time = 0;  // seconds into the clip; ignored for end events
    std::string op;
    std::string arg;

    static void describe(StructBuilder<AnimEvent>& b) {
        b.field("time", &AnimEvent::time);
        b.field("op", &AnimEvent::op);
        b.field("arg", &AnimEvent::arg);
    }
};

struct AnimClip {
    std::string name;
    float length = 0;  // 0: the time of the last key or event
    bool loop = false; // false: plays once and holds its last values
    Array<AnimTrack> tracks;
    Array<AnimEvent> events;
    Array<AnimEvent> onEnd;  // once, when a clip that does not loop reaches its end

    static void describe(StructBuilder<AnimClip>& b) {
        b.field("name", &AnimClip::name);
        b.field("length", &AnimClip::length);
        b.field("loop", &AnimClip::loop);
        b.field("tracks", &AnimClip::tracks);
        b.field("events", &AnimClip::events);
        b.field("onEnd", &AnimClip::onEnd);
    }
};

// Taken when every condition holds: "walk" needs the bool true, "!walk" false.
// With `atEnd` it also waits for the clip to have ended (once) or completed a
// pass (loop); an `atEnd` transition may have no conditions.
struct AnimTransition {
    std::string to;
    Array<std::string> when;
    bool atEnd = false;

    static void describe(StructBuilder<AnimTransition>& b) {
        b.field("to", &AnimTransition::to);
        b.field("when", &AnimTransition::when);
        b.field("atEnd", &AnimTransition::atEnd);
    }
};

struct AnimState {
    std::string name;
    std::string clip;  // empty: holds whatever the last clip left
    Array<AnimTransition> transitions;

    static void describe(StructBuilder<AnimState>& b) {
        b.field("name", &AnimState::name);
        b.field("clip", &AnimState::clip);
        b.field("transitions", &AnimState::transitions);
    }
};

namespace detail {
struct AnimRuntime;
}

class Animator : public Component {
    SK_TYPE(Animator, Component)
public:
    // Bool parameters, all false at first.
    Array<std::string> parameters;
    // Playback speed; 0 stands still, negative counts as 0.
    float speed = 1;
    // Without states the animator plays its first clip.
    Array<AnimState> states;
    std::string defaultState;  // empty: the first state
    Array<AnimClip> clips;
    bool restartOnEnable = true;

    static void describe(TypeBuilder<Animator>& t) {
        t.field("parameters", &Animator::parameters);
        t.field("speed", &Animator::speed);
        t.field("states", &Animator::states);
        t.field("defaultState", &Animator::defaultState);
        t.field("clips", &Animator::clips);
        t.field("restartOnEnable", &Animator::restartOnEnable);
        t.op("Restart", &Animator::restart);
    }

    Animator();
    Animator(const Animator& o);
    ~Animator() override;

    // Unknown names are logged; getBool then reads false.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    // Enters the default state at time 0.
    void restart();
    // Enters a state by name at time 0; false (and logged) if there is none.
    bool play(std::string_view state);
    // The current state's name, empty without states; time into its clip.
    std::string_view currentState() const;
    float stateTime() const { return time_; }

    // Reads the definitions again and finds the targets; runs on creation.
    // Code that fills the fields after adding the component calls it; errors
    // are logged and the offending tracks, events or transitions left out.
    void build();

    // Scene files: keys in time order, known properties, paths that name a
    // child with the component the property needs, states naming clips...
    void checkFields(FieldCheck& check) const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    // The engine's frame loop: advances this engine's live animators.
    static void updateAll(Engine& engine, float dt);

private:
    friend struct detail::AnimRuntime;
    void advance(float dt);
    void enterState(int state);
    void fireEvent(int event);
    void applyTracks();

    std::unique_ptr<detail::AnimRuntime> rt_;
    std::vector<uint8_t> values_;  // per parameter
    int state_ = -1;
    float time_ = 0;
    bool fresh_ = true;   // events at the clip's start are still due
    bool ended_ = false;  // a clip that does not loop has reached its end
    bool passDone_ = false;
    bool keepState_ = false;  // a copy resumes where the original was
    uint32_t epoch_ = 0;      // bumped on every state entry and disable
    long listIndex_ = -1;     // position in the live list, -1 outside it
};

// Lists the animation component types for scene files (registerEngineTypes calls it).
void registerAnimTypes();

}  // namespace sk
