#include "effects/emission_script.h"

#include <algorithm>
#include <cmath>

#include "engine/visual/mesh_renderer.h"

void EmissionScript::describe(sk::TypeBuilder<EmissionScript>& t) { t.field("BallMat", &EmissionScript::BallMat); }

namespace {

// std::fmod(t, 2.0) for a clock that counts up: halving, flooring and
// doubling are exact, and so is the subtraction, which takes away at least
// half of t.
double fmod2(double t) {
    if (!(t > 0 && t < 9.0e15)) return std::fmod(t, 2.0);
    return t - 2.0 * std::floor(t * 0.5);
}

}  // namespace

void EmissionScript::everyFrame() {
    const double phase = fmod2(time().time);
    colorVal = static_cast<float>(phase <= 1.0 ? phase : 2.0 - phase);
    sk::MeshRenderer* found = renderer_.get();
    // A copy of this behaviour starts with the original's renderer.
    if (!found || found->isDestroyed() || &found->object() != &object()) {
        found = &require<sk::MeshRenderer>();
        renderer_ = found;
    }
    sk::MeshRenderer& r = *found;
    sk::Material* own = r.ownMaterial();
    BallMat = own ? *own : r.material();
    BallMat->setEmissionColor(effects::kYellow);
}

void EmissionScriptRoad::describe(sk::TypeBuilder<EmissionScriptRoad>& t) {
    t.field("BallMat", &EmissionScriptRoad::BallMat)
        .field("roadcolor", &EmissionScriptRoad::roadcolor)
        .field("targetcolor", &EmissionScriptRoad::targetcolor)
        .field("counter", &EmissionScriptRoad::counter);
}

void EmissionScriptRoad::onCreate() { BallMat.bind(engine()); }

void EmissionScriptRoad::onFirstFrame() {
    BallMat.bind(engine());
    counter = 0;
    targetcolor = effects::kYellow;
    startSequence(switchTargets());
}

// One loop rather than a task that starts itself again: the same timeline,
// without a new sequence every second.
sk::Sequence EmissionScriptRoad::switchTargets() {
    for (;;) {
        co_await sk::waitSeconds(1);
        ++counter;
        targetcolor = counter % 2 != 0 ? effects::kYellow : effects::kMagenta;
    }
}

void EmissionScriptRoad::everyFrame() {
    const float t = std::clamp(deltaTime(), 0.0f, 1.0f);
    roadcolor.r += (targetcolor.r - roadcolor.r) * t;
    roadcolor.g += (targetcolor.g - roadcolor.g) * t;
    roadcolor.b += (targetcolor.b - roadcolor.b) * t;
    roadcolor.a += (targetcolor.a - roadcolor.a) * t;
    BallMat->setEmissionColor(sk::Color{2 * roadcolor.r, 2 * roadcolor.g, 2 * roadcolor.b, 2 * roadcolor.a});
}
