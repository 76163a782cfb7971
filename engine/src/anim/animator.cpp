// Animators: lifecycle, bool parameters, the state machine and the clock.
// Writing the tracks' values is in anim_apply.cpp.
#include "engine/anim/animator.h"

#include <cmath>

#include "anim/anim_runtime.h"
#include "engine/engine.h"

namespace sk {

namespace {

// A frame that jumps over more passes of a short looping clip than this fires
// the events of this many only.
constexpr int kMaxPassesPerFrame = 8;

std::string_view nameOf(const Component& c) {
    return c.hasObject() ? std::string_view(c.object().name()) : std::string_view("?");
}

// Reports problems of a code-built animator to the log, checking paths against
// the live tree.
class LiveFieldCheck final : public FieldCheck {
public:
    explicit LiveFieldCheck(const Animator& a) : a_(a) {}
    void error(std::string_view field, std::string message) override {
        log().printError("'", nameOf(a_), "': Animator: field '", field, "': ", message);
    }
    bool findObject(std::string_view path, std::vector<const TypeInfo*>& types) const override {
        if (!a_.hasObject()) return false;
        SceneObject* o = path.empty() ? &a_.object() : a_.object().findChild(path);
        if (!o) return false;
        types.clear();
        for (const auto& c : o->components())
            if (!c->isDestroyed()) types.push_back(&c->type());
        return true;
    }

private:
    const Animator& a_;
};

// Animators between onEnable and onDisable, of every engine (main thread). A
// removal leaves a hole that the next update closes, so that an event may
// disable any animator while the list is walked.
struct LiveList {
    std::vector<Animator*> list;
    int walking = 0;
    bool holes = false;
};

LiveList& live() {
    static LiveList l = [] {
        LiveList x;
        x.list.reserve(256);
        return x;
    }();
    return l;
}

}  // namespace

namespace detail {

void AnimRuntime::add(Animator& a) {
    LiveList& l = live();
    if (a.listIndex_ >= 0) return;
    if (l.holes && !l.walking && l.list.size() == l.list.capacity()) compact();
    a.listIndex_ = static_cast<long>(l.list.size());
    l.list.push_back(&a);
}

void AnimRuntime::remove(Animator& a) {
    if (a.listIndex_ < 0) return;
    LiveList& l = live();
    l.list[static_cast<size_t>(a.listIndex_)] = nullptr;
    l.holes = true;
    a.listIndex_ = -1;
}

void AnimRuntime::compact() {
    LiveList& l = live();
    size_t n = 0;
    for (Animator* a : l.list)
        if (a) {
            a->listIndex_ = static_cast<long>(n);
            l.list[n++] = a;
        }
    l.list.resize(n);
    l.holes = false;
}

}  // namespace detail

Animator::Animator() : rt_(std::make_unique<detail::AnimRuntime>()) {}

Animator::Animator(const Animator& o)
    : Component(o),
      parameters(o.parameters),
      speed(o.speed),
      states(o.states),
      defaultState(o.defaultState),
      clips(o.clips),
      restartOnEnable(o.restartOnEnable),
      rt_(std::make_unique<detail::AnimRuntime>()),
      values_(o.values_),
      state_(o.state_),
      time_(o.time_),
      fresh_(o.fresh_),
      ended_(o.ended_),
      passDone_(o.passDone_),
      keepState_(o.isActiveAndEnabled()) {}

Animator::~Animator() { detail::AnimRuntime::remove(*this); }

// ---- parameters -------------------------------------------------------------------

void Animator::setBool(std::string_view name, bool value) {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters.at(i) == name) {
            if (values_.size() < parameters.size()) values_.resize(parameters.size(), 0);
            values_[i] = value ? 1 : 0;
            return;
        }
    log().printError("'", nameOf(*this), "': Animator has no parameter '", name, "' to set");
}

bool Animator::getBool(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters.at(i) == name) return i < values_.size() && values_[i] != 0;
    log().printError("'", nameOf(*this), "': Animator has no parameter '", name, "' to read");
    return false;
}

// ---- states -----------------------------------------------------------------------

void Animator::enterState(int state) {
    state_ = state;
    time_ = 0;
    fresh_ = true;
    ended_ = false;
    passDone_ = false;
    ++epoch_;
}

void Animator::restart() {
    if (!rt_->built && hasObject()) build();
    enterState(rt_->defaultState);
}

bool Animator::play(std::string_view state) {
    if (!rt_->built && hasObject()) build();
    for (size_t i = 0; i < states.size(); ++i)
        if (states.at(i).name == state) {
            enterState(static_cast<int>(i));
            return true;
        }
    log().printError("'", nameOf(*this), "': Animator has no state '", state, "' to play");
    return false;
}

std::string_view Animator::currentState() const {
    return state_ >= 0 && static_cast<size_t>(state_) < states.size() ? std::string_view(states.at(state_).name)
                                                                        : std::string_view();
}

// ---- lifecycle --------------------------------------------------------------------

void Animator::build() {
    if (!hasObject()) {
        // Paths lead from the object, so there is nothing to check them against yet.
        log().printError("Animator::build: the animator is not on an object yet; it builds when added");
        return;
    }
    LiveFieldCheck check(*this);
    // An advance that called an operation which rebuilt us must not go on with
    // the old arrays.
    ++epoch_;
    detail::compileAnimator(*this, check, rt_.get());
    for (size_t i = 0; i < rt_->targets.size(); ++i) {
        detail::RtTarget& t = rt_->targets[i];
        const std::string& path = rt_->targetPaths[i];
        SceneObject* o = path.empty() ? &object() : object().findChild(path);
        t.object = o;
        t.renderer = o ? o->get<MeshRenderer>() : nullptr;
        t.image = o ? o->get<Image>() : nullptr;
    }
    values_.resize(parameters.size(), 0);
    // A copy keeps the state it was made in; anything else starts over.
    if (state_ < 0 || static_cast<size_t>(state_) >= rt_->states.size()) enterState(rt_->defaultState);
}

void Animator::onCreate() { build(); }

void Animator::onEnable() {
    if (!rt_->built) build();
    // Targets destroyed meanwhile may have been replaced by new objects of the path.
    for (size_t i = 0; i < rt_->targets.size(); ++i) {
        detail::RtTarget& t = rt_->targets[i];
        if (t.object) continue;
        const std::string& path = rt_->targetPaths[i];
        SceneObject* o = path.empty() ? &object() : object().findChild(path);
        if (!o) continue;
        t.object = o;
        t.renderer = o->get<MeshRenderer>();
        t.image = o->get<Image>();
        // What its tracks saw was another object's transform.
        for (detail::RtTrack& tr : rt_->tracks)
            if (tr.target == i) tr.forgetHeld();
    }
    detail::AnimRuntime::add(*this);
    if (keepState_)
        keepState_ = false;
    else if (restartOnEnable)
        enterState(rt_->defaultState);
}

void Animator::onDisable() {
    detail::AnimRuntime::remove(*this);
    keepState_ = false;
    ++epoch_;
}

// ---- the clock ----------------------------------------------------------------------

void Animator::updateAll(Engine& engine, float dt) {
    LiveList& l = live();
    if (l.list.empty()) return;
    if (l.holes && !l.walking) detail::AnimRuntime::compact();
    PhaseScope scope(engine);
    ++l.walking;
    // Animators enabled during the walk are appended and wait for the next frame.
    const size_t n = l.list.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = l.list[i];
        if (!a || &a->engine() != &engine) continue;
        engine.guarded(*a, "animation", [a, dt] { a->advance(dt); });
    }
    --l.walking;
}

void Animator::advance(float dt) {
    const float d = dt * speed;
    if (!(d > 0) || state_ < 0) return;
    detail::AnimRuntime& rt = *rt_;

    // The first transition whose conditions hold.
    {
        const detail::RtState& st = rt.states[static_cast<size_t>(state_)];
        for (uint32_t k = 0; k < st.transitionCount; ++k) {
            const detail::RtTransition& tr = rt.transitions[st.firstTransition + k];
            if (tr.to == state_ || (tr.atEnd && !ended_ && !passDone_)) continue;
            bool holds = true;
            for (uint32_t c = 0; c < tr.conditionCount && holds; ++c) {
                const detail::RtCondition& cond = rt.conditions[tr.firstCondition + c];
                holds = (cond.param < values_.size() && values_[cond.param] != 0) == cond.value;
            }
            if (holds) {
                enterState(tr.to);
                break;
            }
        }
    }
    const detail::RtState& st = rt.states[static_cast<size_t>(state_)];
    if (st.clip < 0) return;
    const detail::RtClip& clip = rt.clips[static_cast<size_t>(st.clip)];
    const uint32_t epoch = epoch_;
    const float length = clip.length;

    // Events fire when the clock passes their time: (lo, top], or [lo, top] at
    // the start of a pass, so one at 0 fires at the start of every pass.
    float lo = time_;
    float hi = time_ + d;
    bool inclusive = fresh_;
    fresh_ = false;
    for (int pass = 0;; ++pass) {
        const float top = std::min(hi, length);
        for (uint32_t k = 0; k < clip.eventCount; ++k) {
            const float et = rt.events[clip.firstEvent + k].time;
            if (et > top) break;
            if (et < lo || (et == lo && !inclusive)) continue;
            fireEvent(static_cast<int>(clip.firstEvent + k));
            if (epoch_ != epoch || listIndex_ < 0) return;
        }
        if (!clip.loop || length <= 0) {
            time_ = top;
            if (hi >= length && !ended_) {
                ended_ = true;
                for (uint32_t k = 0; k < clip.endCount; ++k) {
                    fireEvent(static_cast<int>(clip.firstEnd + k));
                    if (epoch_ != epoch || listIndex_ < 0) return;
                }
            }
            break;
        }
        if (hi < length) {
            time_ = hi;
            break;
        }
        passDone_ = true;
        hi -= length;
        if (pass + 1 >= kMaxPassesPerFrame) hi = std::fmod(hi, length);
        lo = 0;
        inclusive = true;
    }
    applyTracks();
}

void Animator::fireEvent(int index) {
    detail::RtEvent& e = rt_->events[static_cast<size_t>(index)];
    const uint32_t generation = rt_->generation;
    SceneObject& o = object();
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    int receivers = 0;
    // As a message, but each receiver gets the argument in the kind it takes.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (c.isDestroyed()) continue;
        const OpInfo* op = c.type().findOp(e.op);
        if (!op) continue;
        ++receivers;
        const bool fits = op->arg == ArgKind::None || (op->arg == ArgKind::Int && e.isInt) ||
                          (op->arg == ArgKind::Float && e.isFloat) || (op->arg == ArgKind::Bool && e.isBool) ||
                          (op->arg == ArgKind::String && e.hasArg);
        if (!fits) {
            log().printError("'", o.name(), "': Animator event '", e.op, "': ", c.type().name, " takes ",
                             argKindName(op->arg), ", which '", e.arg.s, "' is not");
            continue;
        }
        e.arg.kind = op->arg;
        c.call(e.op, e.arg);
        // A receiver that rebuilt this animator took `e` away.
        if (rt_->generation != generation) return;
        if (o.isDestroyed() || !o.activeInHierarchy()) break;
    }
    if (receivers == 0)
        log().printError("'", o.name(), "': Animator event: no component has an operation '", e.op, "'");
}

void Animator::checkFields(FieldCheck& check) const { detail::compileAnimator(*this, check, nullptr); }

}  // namespace sk
