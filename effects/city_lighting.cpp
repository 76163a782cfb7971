/*
 * Turns an environment number into one row of a fixed table and writes that row to the sun, the
 * sky and the glowing materials. The first frame chooses the number and hands it to apply(), which
 * can be called again later to change the look. Before its first write, apply() has collect() list
 * the lamp and window materials together with the glow they had. onDestroy() depends on that
 * order, since it writes those remembered glows back.
 */
#include "effects/city_lighting.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/visual/mesh_renderer.h"
#include "state/shared_statics.h"

namespace effects {

namespace {

// Day: the warm sun 50 degrees up and the sky-blue ambient of the art brief.
// Dusk: a low orange sun across the streets, a violet sky, the lamps on.
// Night: the sun out, a faint moon-blue fill, lamps and windows lit.
const CityLook kLooks[3] = {
    {{50, -30, 0}, {1.0f, 0.953f, 0.867f, 1}, 1.0f, {1, 1, 1, 1},
     {0.612f, 0.784f, 0.933f, 1}, 0.35f, {0, 0, 0, 1}, {0, 0, 0, 1}},
    {{14, -70, 0}, {1.0f, 0.62f, 0.38f, 1}, 0.8f, {1.25f, 0.72f, 0.62f, 1},
     {0.62f, 0.56f, 0.72f, 1}, 0.32f, {1.0f, 0.78f, 0.42f, 1}, {0.18f, 0.14f, 0.07f, 1}},
    {{35, 40, 0}, {0.55f, 0.65f, 1.0f, 1}, 0.0f, {0.1f, 0.12f, 0.3f, 1},
     {0.55f, 0.65f, 1.0f, 1}, 0.2f, {1.0f, 0.82f, 0.5f, 1}, {0.42f, 0.33f, 0.16f, 1}},
};

}  // namespace

const CityLook& cityLook(int32_t environment) {
    // The range test comes before the indexing: 2 gives kLooks[1], while 0 or 7 falls back to
    // kLooks[0].
    return environment >= 1 && environment <= 3 ? kLooks[environment - 1] : kLooks[0];
}

}  // namespace effects

void CityLighting::describe(sk::TypeBuilder<CityLighting>& t) {
    t.field("sun", &CityLighting::sun)
        .field("sky", &CityLighting::sky)
        .field("lampsUnder", &CityLighting::lampsUnder)
        .field("lampMaterial", &CityLighting::lampMaterial)
        .field("windowsUnder", &CityLighting::windowsUnder)
        .field("windowMaterial", &CityLighting::windowMaterial)
        .field("fixedEnvironment", &CityLighting::fixedEnvironment, sk::FieldRange::atLeast(0, 3))
        .field("environment", &CityLighting::environment);
}

namespace {

// Every distinct material of that name drawn below `root`, with its glow as it was.
template <class Lit>
void gather(sk::SceneObject& root, const std::string& name, std::vector<Lit>& out) {
    // A model's node carries one renderer per part.
    for (sk::MeshRenderer* r : root.getAll<sk::MeshRenderer>()) {
        for (const sk::MaterialRef& m : r->sharedMaterials()) {
            if (!m || m->name() != name) continue;
            // Several renderers can share one material, so it is matched by pointer and listed
            // once, with one glow to restore.
            const bool known = std::any_of(out.begin(), out.end(), [&](const Lit& l) { return l.material == m.shared(); });
            if (!known) out.push_back(Lit{m.shared(), m->emissionColor()});
        }
    }
    // The same list goes down the whole subtree, so duplicates are caught across branches too.
    for (size_t i = 0; i < root.childCount(); ++i) gather(root.child(i), name, out);
}

}  // namespace

void CityLighting::collect() {
    // Gathering a second time would record an applied glow as the original one. Objects added
    // below the roots later are therefore not picked up.
    if (collected_) return;
    collected_ = true;
    if (sk::SceneObject* o = lampsUnder.get()) gather(*o, lampMaterial, lamps_);
    for (size_t i = 0; i < windowsUnder.size(); ++i)
        if (sk::SceneObject* o = windowsUnder[i].get()) gather(*o, windowMaterial, windows_);
}

void CityLighting::onFirstFrame() {
    // Any nonzero fixedEnvironment wins, even one out of range: 5 is logged and then shown as day.
    const int32_t env = fixedEnvironment != 0 ? fixedEnvironment : state::GameConstantsStatics::enviormentNo;
    if (env < 1 || env > 3)
        sk::log().printError("CityLighting: environment ", env, " is not 1 (day), 2 (dusk) or 3 (night); day is used");
    apply(env);
}

void CityLighting::apply(int32_t env) {
    collect();
    const effects::CityLook& look = effects::cityLook(env);
    // Stores the number actually shown, so env 7 leaves 1 here, matching the day row.
    environment = env >= 1 && env <= 3 ? env : 1;
    if (sk::Light* s = sun.get()) {
        s->transform().setEulerAngles(look.sunEuler);
        s->color = look.sunColor;
        s->intensity = look.sunIntensity;
        // Set on every call, so going from night (intensity 0) back to day switches the sun on
        // again.
        s->setEnabled(look.sunIntensity > 0);
    }
    if (sk::Sky* k = sky.get()) {
        k->material().setColor(look.skyTint);
        k->ambientColor = look.ambientColor;
        k->ambientIntensity = look.ambientIntensity;
    }
    // Only the material changes; `before` stays as gathered, however often a look is applied.
    for (Lit& l : lamps_) l.material->setEmissionColor(look.lampGlow);
    for (Lit& l : windows_) l.material->setEmissionColor(look.windowGlow);
}

void CityLighting::onDestroy() {
    for (Lit& l : lamps_) l.material->setEmissionColor(l.before);
    for (Lit& l : windows_) l.material->setEmissionColor(l.before);
    // collected_ stays true, so an apply() after this would find both lists empty and reach only
    // the sun and sky.
    lamps_.clear();
    windows_.clear();
}
