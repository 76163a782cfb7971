// Animator definitions: checked and turned into the runtime's flat arrays in
// one pass, so a scene file's validation and a code-built animator follow the
// same rules.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "anim/anim_rotation.h"
#include "anim/anim_runtime.h"

namespace sk::detail {

namespace {

// Builds the field path that error messages point at: at("clips[0]", "tracks", 2) gives
// "clips[0].tracks[2]", and nesting the calls adds ".keys[1]" to that.
std::string at(const std::string& base, const char* member, size_t index) {
    return base + "." + member + "[" + std::to_string(index) + "]";
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('\'');
    out.append(s);
    out.push_back('\'');
    return out;
}

// std::to_chars without a precision writes the shortest text that reads back as the same float,
// whatever the locale, so 0.5 shows as "0.5 s" with no trailing zeros. The 32 bytes hold any float
// in that form.
std::string seconds(float t) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, t);
    return std::string(buf, r.ptr) + " s";
}

// One row per property a track can name. The width is the default number of values after a key's
// time; track() swaps it for the other accepted width when the first key of a rotation or colour
// track has that shape.
struct PropInfo {
    const char* name;
    AnimProp prop;
    uint8_t width;     // values per key (rotation and color also take 4)
    bool alwaysStepped;
};

constexpr PropInfo kProps[] = {
    {"position", AnimProp::Position, 3, false}, {"rotation", AnimProp::Rotation, 3, false},
    {"scale", AnimProp::Scale, 3, false},       {"active", AnimProp::Active, 1, true},
    {"color", AnimProp::Color, 4, false},       {"float", AnimProp::Float, 1, false},
    {"sprite", AnimProp::Sprite, 1, true},      {"fill", AnimProp::Fill, 1, false},
};

const PropInfo* findProp(std::string_view name) {
    for (const PropInfo& p : kProps)
        if (name == p.name) return &p;
    return nullptr;
}

bool hasType(const std::vector<const TypeInfo*>& types, const TypeInfo& want) {
    for (const TypeInfo* t : types)
        if (t->isA(want)) return true;
    return false;
}

// Gives the first match, or -1. parameters() relies on "first" to find duplicates, and states()
// stores the index as the condition's parameter number.
int indexOf(const Array<std::string>& names, std::string_view n) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names.at(i) == n) return static_cast<int>(i);
    return -1;
}

// Walks an animator's definition once, reporting every problem to check_ under its field path.
// With out_ null it only checks; with out_ set the same walk also appends to the runtime's arrays.
// An error does not stop the walk: the faulty track, event or transition is left out and the rest
// is still compiled.
class Compiler {
public:
    Compiler(const Animator& a, FieldCheck& check, AnimRuntime* out) : a_(a), check_(check), out_(out) {}
    void run();

private:
    void parameters();
    void clip(size_t ci);
    bool track(size_t ci, size_t ti, const std::string& fp, float length, float& lastTime);
    void event(const AnimEvent& ev, const std::string& fp, bool end, float length);
    void states();
    uint32_t target(const std::string& path);

    const Animator& a_;
    FieldCheck& check_;
    AnimRuntime* out_;
    // Scratch list that findObject fills with the component types of the object it was asked for.
    // track() and event() both overwrite it, so it is only good until the next lookup.
    std::vector<const TypeInfo*> types_;
};

// Everything below appends, so the old contents have to go first. Clips come before states because
// the fallback state refers to clip 0. The runtime is marked built even when errors were reported;
// the caller learns of those through check_.
void Compiler::run() {
    if (out_) out_->clear();
    parameters();
    for (size_t ci = 0; ci < a_.clips.size(); ++ci) clip(ci);
    states();
    if (out_) out_->built = true;
}

void Compiler::parameters() {
    for (size_t i = 0; i < a_.parameters.size(); ++i) {
        const std::string& n = a_.parameters.at(i);
        std::string fp = "parameters[" + std::to_string(i) + "]";
        // A name whose first occurrence is not at its own index is a repeat: with run, jump, run
        // the third entry looks itself up at 0 instead of 2, and the error lands on parameters[2].
        if (n.empty()) check_.error(fp, "a parameter needs a name");
        else if (indexOf(a_.parameters, n) != static_cast<int>(i))
            check_.error(fp, "the parameter " + quoted(n) + " is given twice");
    }
}

// Tracks that share a path share one target, so the list grows with distinct objects and not with
// tracks. targets and targetPaths are parallel and must be pushed together. Needs out_, which
// track() has checked before it calls this.
uint32_t Compiler::target(const std::string& path) {
    for (size_t i = 0; i < out_->targetPaths.size(); ++i)
        if (out_->targetPaths[i] == path) return static_cast<uint32_t>(i);
    out_->targets.push_back(RtTarget{});
    out_->targetPaths.push_back(path);
    return static_cast<uint32_t>(out_->targets.size() - 1);
}

// Appends exactly one RtClip even when parts of the clip were refused, so runtime clip numbers
// equal the definition's. states() and applyTracks() index by that number.
void Compiler::clip(size_t ci) {
    const AnimClip& c = a_.clips.at(ci);
    std::string fp = "clips[" + std::to_string(ci) + "]";
    if (c.name.empty()) check_.error(fp + ".name", "a clip needs a name");
    for (size_t k = 0; k < ci; ++k)
        if (!c.name.empty() && a_.clips.at(k).name == c.name)
            check_.error(fp + ".name", "the clip " + quoted(c.name) + " is given twice");
    // Written as a negated comparison so that NaN fails as well. The line below then turns a bad
    // length into 0, which stands for "no length given": no key or event is held against it, and
    // the clip's length comes from its content.
    if (!(c.length >= 0)) check_.error(fp + ".length", "a clip's length must not be negative");
    const float length = c.length > 0 ? c.length : 0;

    RtClip rc{0, c.loop, 0, 0, 0, 0, 0, 0};
    if (out_) rc.firstTrack = static_cast<uint32_t>(out_->tracks.size());
    float last = 0;
    // track() runs for its checks even without out_, and has to stand first in the condition for
    // that. A refused track appends nothing, so the clip's tracks stay one unbroken run from
    // firstTrack.
    for (size_t ti = 0; ti < c.tracks.size(); ++ti)
        if (track(ci, ti, at(fp, "tracks", ti), length, last) && out_) ++rc.trackCount;
    // Without a given length the clip lasts until its latest key or event: keys up to 1.5 s and an
    // event at 2 s make it 2 s long.
    for (const AnimEvent& ev : c.events) last = std::max(last, ev.time);
    if (c.loop && !c.onEnd.empty()) check_.error(fp + ".onEnd", "a clip that loops never ends");

    rc.length = length > 0 ? length : last;
    if (out_) rc.firstEvent = static_cast<uint32_t>(out_->events.size());
    for (size_t i = 0; i < c.events.size(); ++i) event(c.events.at(i), at(fp, "events", i), false, length);
    if (out_) {
        rc.eventCount = static_cast<uint32_t>(out_->events.size()) - rc.firstEvent;
        // A clip has a handful of events: an insertion sort keeps equal times in
        // the order written, without the temporary buffer of a stable sort.
        auto& ev = out_->events;
        // The sort runs to the end of the shared events array, so it must finish before the onEnd
        // events are appended. Those follow as a separate run from firstEnd, in the order written.
        for (size_t i = rc.firstEvent + 1; i < ev.size(); ++i)
            for (size_t j = i; j > rc.firstEvent && ev[j].time < ev[j - 1].time; --j) std::swap(ev[j], ev[j - 1]);
        rc.firstEnd = static_cast<uint32_t>(out_->events.size());
    }
    for (size_t i = 0; i < c.onEnd.size(); ++i) event(c.onEnd.at(i), at(fp, "onEnd", i), true, length);
    if (out_) {
        rc.endCount = static_cast<uint32_t>(out_->events.size()) - rc.firstEnd;
        out_->clips.push_back(rc);
    }
}

// Checks one track and, with out_ set, appends it together with its keys, values and name. It
// returns at once where later checks would have nothing to work on; other errors only clear `ok`,
// so one pass reports as many as it can. lastTime carries the latest key time from track to track.
bool Compiler::track(size_t ci, size_t ti, const std::string& fp, float length, float& lastTime) {
    const AnimTrack& t = a_.clips.at(ci).tracks.at(ti);
    const PropInfo* p = findProp(t.property);
    if (!p) {
        check_.error(fp + ".property", "unknown property " + quoted(t.property) +
                                           " (position, rotation, scale, active, color, float, sprite or fill)");
        return false;
    }
    bool ok = true;
    if (t.interpolation != "linear" && t.interpolation != "stepped") {
        check_.error(fp + ".interpolation", "expected \"linear\" or \"stepped\", got " + quoted(t.interpolation));
        ok = false;
    }
    if (!check_.findObject(t.path, types_)) {
        check_.error(fp + ".path", quoted(t.path) + " names no child of the animator's object");
        return false;
    }
    const bool onMaterial = p->prop == AnimProp::Color || p->prop == AnimProp::Float;
    const bool onImage = p->prop == AnimProp::Sprite || p->prop == AnimProp::Fill;
    if (onMaterial && !hasType(types_, typeOf<MeshRenderer>())) {
        check_.error(fp + ".path", "a " + t.property + " track needs a MeshRenderer on " +
                                       (t.path.empty() ? std::string("the animator's object") : quoted(t.path)));
        ok = false;
    }
    if (onImage && !hasType(types_, typeOf<Image>())) {
        check_.error(fp + ".path", "a " + t.property + " track needs an Image on " +
                                       (t.path.empty() ? std::string("the animator's object") : quoted(t.path)));
        ok = false;
    }
    if (p->prop == AnimProp::Float && t.name.empty()) {
        check_.error(fp + ".name", "a float track names the material property it writes");
        ok = false;
    }
    if (p->prop == AnimProp::Sprite && t.sprites.empty()) {
        check_.error(fp + ".sprites", "a sprite track lists the sprites its keys pick");
        ok = false;
    }
    if (t.keys.empty()) {
        check_.error(fp + ".keys", "a track needs at least one key");
        return false;
    }
    // Rotation and colour take either width, fixed by the first key.
    size_t width = p->width;
    // The time takes one slot of the key, so the width is the size less one. An empty key is
    // handled apart because 0 - 1 would wrap around in size_t.
    const size_t firstWidth = t.keys.at(0).empty() ? 0 : t.keys.at(0).size() - 1;
    // Four values after the time are x, y, z, w; three are x, y, z. Any other count keeps the
    // default width, and the loop below then reports the key with the expected shape.
    if (p->prop == AnimProp::Rotation && firstWidth == 4) width = 4;
    if (p->prop == AnimProp::Color && firstWidth == 3) width = 3;
    const char* shape = width == 1 ? "[time, value]"
                        : width == 3 ? (p->prop == AnimProp::Color ? "[time, r, g, b]" : "[time, x, y, z]")
                                     : (p->prop == AnimProp::Color ? "[time, r, g, b, a]" : "[time, x, y, z, w]");
    for (size_t k = 0; k < t.keys.size(); ++k) {
        const Array<float>& key = t.keys.at(k);
        std::string kp = at(fp, "keys", k);
        // A key of the wrong size is skipped entirely, since the checks that follow read its time
        // and first value.
        if (key.size() != width + 1) {
            check_.error(kp, std::string("expected ") + shape + ", got " + std::to_string(key.size()) + " numbers");
            ok = false;
            continue;
        }
        float time = key.at(0);
        if (!(time >= 0)) {
            check_.error(kp, "a key's time must not be negative");
            ok = false;
        } else if (length > 0 && time > length) {
            check_.error(kp, "the key at " + seconds(time) + " lies past the clip's length");
            ok = false;
        }
        // The previous key's size is checked first because it may be empty. Equal times are
        // allowed and make a jump: with keys at 0, 1, 1 and 2 s, sampling at 1 s starts from the
        // second of the pair.
        if (k > 0 && t.keys.at(k - 1).size() == width + 1 && time < t.keys.at(k - 1).at(0)) {
            check_.error(kp, "keys go in time order: this one comes before the key above it");
            ok = false;
        }
        if (p->prop == AnimProp::Active && key.at(1) != 0 && key.at(1) != 1) {
            check_.error(kp, "an active key is 0 or 1");
            ok = false;
        }
        if (p->prop == AnimProp::Sprite) {
            float v = key.at(1);
            // With three sprites, 0, 1 and 2 pass, while -1, 1.5 and 3 do not. The comparison with
            // floor also refuses NaN.
            if (v < 0 || v != std::floor(v) || v >= static_cast<float>(t.sprites.size())) {
                check_.error(kp, "a sprite key picks one of the " + std::to_string(t.sprites.size()) +
                                     " sprites by its index from 0");
                ok = false;
            }
        }
        lastTime = std::max(lastTime, time);
    }
    // A check-only pass ends here. Past this line out_ is set, there is at least one key, and all
    // keys have the same width.
    if (!ok || !out_) return ok;

    RtTrack rt{};
    rt.prop = p->prop;
    rt.stepped = p->alwaysStepped || t.interpolation == "stepped";
    // Rotations are stored four wide however they were written, because applyTracks() reads them
    // as x, y, z, w. Values of key k therefore start at firstValue + k * rt.width, not at the
    // width of the written key.
    rt.width = static_cast<uint8_t>(p->prop == AnimProp::Rotation ? 4 : width);
    rt.target = target(t.path);
    rt.firstKey = static_cast<uint32_t>(out_->times.size());
    rt.firstValue = static_cast<uint32_t>(out_->values.size());
    rt.clip = static_cast<uint32_t>(ci);
    rt.index = static_cast<uint32_t>(ti);
    rt.name = static_cast<uint32_t>(out_->names.size());
    // Each track adds one name, even an empty one, so rt.name is always a valid index. A colour
    // track without a name writes the standard colour property.
    out_->names.push_back(p->prop == AnimProp::Color && t.name.empty() ? std::string(kColorProperty) : t.name);
    if (p->prop == AnimProp::Color) {
        const std::string& n = out_->names.back();
        // Settled once here, so that each frame can compare and set the base and emission colours
        // directly; only other properties are looked up by name.
        rt.colorSlot = n == kColorProperty           ? RtTrack::ColorSlot::Base
                       : n == kEmissionColorProperty ? RtTrack::ColorSlot::Emission
                                                     : RtTrack::ColorSlot::Named;
    }
    // Compares the values of every key with the first, leaving out the times. A constant track is
    // never searched by time: spanAt() returns its first value for any clock. A single key counts
    // as constant.
    rt.constant = true;
    for (const Array<float>& key : t.keys)
        if (!std::equal(key.begin() + 1, key.end(), t.keys.at(0).begin() + 1)) rt.constant = false;
    if (p->prop == AnimProp::Rotation) {
        compileRotationKeys(t.keys, width == 3, rt.stepped, out_->times, out_->values);
    } else {
        for (const Array<float>& key : t.keys) {
            out_->times.push_back(key.at(0));
            for (size_t i = 1; i < key.size(); ++i) out_->values.push_back(key.at(i));
        }
    }
    // Counted from what was actually appended, which holds for both branches above.
    rt.keyCount = static_cast<uint32_t>(out_->times.size()) - rt.firstKey;
    // Which keys hold their value on to the next, for the frames to look up.
    out_->holds.resize(out_->times.size(), 0);
    // Compares each key with the one after it: values 5, 5, 7 give holds 1, 0, 0. spanAt() then
    // treats the first stretch as a held value and skips blending. The last key keeps the 0 from
    // resize, and k + 1 on the left keeps the bound from wrapping.
    for (uint32_t k = 0; k + 1 < rt.keyCount; ++k) {
        const float* a = out_->values.data() + rt.firstValue + k * rt.width;
        out_->holds[rt.firstKey + k] = std::equal(a, a + rt.width, a + rt.width) ? 1 : 0;
    }
    out_->tracks.push_back(rt);
    return true;
}

// Checks an event against the components that would receive it. At least one must have the
// operation, and each one that has it must accept the argument; otherwise nothing is appended. An
// onEnd event has no time of its own, so its time is neither checked nor kept but stored as 0.
void Compiler::event(const AnimEvent& ev, const std::string& fp, bool end, float length) {
    if (ev.op.empty()) {
        check_.error(fp + ".op", "an event names the operation it calls");
        return;
    }
    if (!end && !(ev.time >= 0)) {
        check_.error(fp + ".time", "an event's time must not be negative");
        return;
    }
    if (!end && length > 0 && ev.time > length) {
        check_.error(fp + ".time", "the event lies past the clip's length");
        return;
    }
    RtEvent re{end ? 0 : ev.time, ev.op, {}, !ev.arg.empty(), false, false, false};
    parseEventArg(re, ev.arg);
    if (!check_.findObject("", types_)) return;
    bool any = false, ok = true;
    for (const TypeInfo* t : types_) {
        const OpInfo* op = t->findOp(ev.op);
        if (!op) continue;
        any = true;
        const char* kind = argKindName(op->arg);
        bool fits = true;
        // The text may fit several kinds: "3" suits an Int, a Float or a String, "2.5" a Float or
        // a String, "true" a Bool or a String. An object cannot be given as text, so such an
        // operation is always refused.
        switch (op->arg) {
            case ArgKind::None: fits = !re.hasArg; break;
            case ArgKind::Int: fits = re.hasArg && re.isInt; break;
            case ArgKind::Float: fits = re.hasArg && re.isFloat; break;
            case ArgKind::Bool: fits = re.hasArg && re.isBool; break;
            case ArgKind::String: fits = re.hasArg; break;
            case ArgKind::Object: fits = false; break;
        }
        if (!fits) {
            check_.error(fp + ".arg", op->arg == ArgKind::None
                                          ? t->name + "." + op->name + " takes no argument"
                                          : t->name + "." + op->name + " takes " + kind + ", which " +
                                                (re.hasArg ? quoted(ev.arg) + " is not" : "the event does not give"));
            ok = false;
        }
    }
    if (!any) {
        check_.error(fp + ".op", "no component of the animator's object has an operation " + quoted(ev.op));
        return;
    }
    if (ok && out_) out_->events.push_back(std::move(re));
}

void Compiler::states() {
    const auto& ss = a_.states;
    // Clips without any states still play: a single state is made up that runs clip 0 and has no
    // transitions.
    if (out_ && ss.empty() && !a_.clips.empty()) {
        out_->states.push_back(RtState{0, 0, 0});
        out_->defaultState = 0;
    }
    for (size_t si = 0; si < ss.size(); ++si) {
        const AnimState& s = ss.at(si);
        std::string fp = "states[" + std::to_string(si) + "]";
        if (s.name.empty()) check_.error(fp + ".name", "a state needs a name");
        for (size_t k = 0; k < si; ++k)
            if (!s.name.empty() && ss.at(k).name == s.name)
                check_.error(fp + ".name", "the state " + quoted(s.name) + " is given twice");
        // Stays -1 for a state that names no clip, which is allowed, and also for one whose clip
        // was not found, which is reported.
        int clip = -1;
        if (!s.clip.empty()) {
            for (size_t k = 0; k < a_.clips.size() && clip < 0; ++k)
                if (a_.clips.at(k).name == s.clip) clip = static_cast<int>(k);
            if (clip < 0) check_.error(fp + ".clip", quoted(s.clip) + " names no clip of this animator");
        }
        RtState rs{clip, 0, 0};
        if (out_) rs.firstTransition = static_cast<uint32_t>(out_->transitions.size());
        for (size_t ti = 0; ti < s.transitions.size(); ++ti) {
            const AnimTransition& tr = s.transitions.at(ti);
            std::string tp = at(fp, "transitions", ti);
            int to = -1;
            // Searches the definition, not out_->states, because a transition may lead to a state
            // further down that is not compiled yet. The index holds later since every state
            // appends exactly one RtState, errors or not.
            for (size_t k = 0; k < ss.size() && to < 0; ++k)
                if (ss.at(k).name == tr.to) to = static_cast<int>(k);
            bool ok = true;
            if (to < 0) {
                check_.error(tp + ".to", quoted(tr.to) + " names no state of this animator");
                ok = false;
            }
            if (tr.when.empty() && !tr.atEnd) {
                check_.error(tp + ".when", "a transition needs a condition or \"atEnd\"");
                ok = false;
            }
            RtTransition rt{to, tr.atEnd, 0, 0};
            if (out_) rt.firstCondition = static_cast<uint32_t>(out_->conditions.size());
            for (size_t wi = 0; wi < tr.when.size(); ++wi) {
                std::string_view w = tr.when.at(wi);
                bool value = true;
                // A leading "!" asks for the parameter to be false: "!run" looks up "run" and
                // stores the value false.
                if (!w.empty() && w[0] == '!') {
                    value = false;
                    w.remove_prefix(1);
                }
                int param = indexOf(a_.parameters, w);
                if (param < 0) {
                    check_.error(at(tp, "when", wi), quoted(w) + " names no parameter of this animator");
                    ok = false;
                } else if (out_) {
                    out_->conditions.push_back(RtCondition{static_cast<uint32_t>(param), value});
                }
            }
            // Conditions were appended while they were being read, so a refused transition may
            // leave some behind. No transition refers to them, as the next one takes its
            // firstCondition from the array's size at that moment.
            if (!out_ || !ok) continue;
            rt.conditionCount = static_cast<uint32_t>(out_->conditions.size()) - rt.firstCondition;
            out_->transitions.push_back(rt);
            ++rs.transitionCount;
        }
        if (out_) out_->states.push_back(rs);
    }
    if (!a_.defaultState.empty()) {
        int d = -1;
        for (size_t k = 0; k < ss.size() && d < 0; ++k)
            if (ss.at(k).name == a_.defaultState) d = static_cast<int>(k);
        if (d < 0) check_.error("defaultState", quoted(a_.defaultState) + " names no state of this animator");
        // An unknown name falls back to the first state after the error. With no states at all,
        // the value set earlier stays: 0 for the made-up state, or -1 when there are no clips
        // either.
        if (out_) out_->defaultState = d >= 0 ? d : (ss.empty() ? out_->defaultState : 0);
    } else if (out_ && !ss.empty()) {
        out_->defaultState = 0;
    }
}

}  // namespace

// Tries every reading of the text and leaves the choice to the operation's argument kind. The
// whole text must be used up, so "3x" is no number, and an integer too large for int can still
// count as a float. Empty text returns early and leaves the flags as the caller set them.
void parseEventArg(RtEvent& e, const std::string& text) {
    e.arg = OpArg{};
    e.arg.s = text;
    const char* b = text.data();
    const char* end = b + text.size();
    if (text.empty()) return;
    int i = 0;
    auto ri = std::from_chars(b, end, i);
    e.isInt = ri.ec == std::errc() && ri.ptr == end;
    if (e.isInt) e.arg.i = i;
    float f = 0;
    auto rf = std::from_chars(b, end, f);
    e.isFloat = rf.ec == std::errc() && rf.ptr == end;
    if (e.isFloat) e.arg.f = f;
    e.isBool = text == "true" || text == "false";
    e.arg.b = text == "true";
}

void compileAnimator(const Animator& a, FieldCheck& check, AnimRuntime* out) { Compiler(a, check, out).run(); }

void AnimRuntime::clear() {
    built = false;
    // Counts up and is never reset, so each new compilation into the same runtime can be told from
    // the one before.
    ++generation;
    defaultState = -1;
    targets.clear();
    targetPaths.clear();
    names.clear();
    tracks.clear();
    times.clear();
    holds.clear();
    values.clear();
    events.clear();
    clips.clear();
    conditions.clear();
    transitions.clear();
    states.clear();
}

}  // namespace sk::detail
