// Small helpers shared by the on-foot, traffic and hotel scripts.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/physics/collider.h"

namespace missions::foot {

// The garage offers five buses; the on-foot and hotel scripts hold a field
// per bus, bus 5 included.
inline constexpr int kBusCount = 5;

// The tag the hotel and boarding triggers test: that of the first collider
// found on the entering collider's object or below it.
inline const std::string& firstColliderTag(const sk::Collider& other) {
    const sk::SceneObject& o = other.object();
    if (const sk::Collider* c = o.getInChildren<sk::Collider>(true)) return c->object().tag();
    return o.tag();
}

// Shows or hides a referenced scene object; an empty reference raises
// MissingReference, which ends the running step.
inline void show(const sk::ObjectRef& o, bool on) { o->setActive(on); }

// "SelectedBus", with the default these scripts pass.
int selectedBus(sk::Engine& engine);

}  // namespace missions::foot
