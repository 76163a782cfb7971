// Components: enabled flag and calls by name.
#include "engine/component.h"

#include "engine/assert.h"
#include "engine/engine.h"

namespace sk {

// Keeps a component's enabled state and runs its operations by name. A change of the flag reaches
// the engine only while the object is active in the hierarchy. Both setEnabled() and call() open a
// PhaseScope before they hand control to the engine.
Component::~Component() = default;

Transform& Component::transform() const {
    if (!object_) throw MissingReference("component has no object");
    return object_->transform();
}

void Component::setEnabled(bool on) {
    if (on == enabled_ || destroyed_) return;
    // Set before the engine is told, so isActiveAndEnabled() already gives the new answer during
    // activation or deactivation.
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy()) return;
    PhaseScope scope(object_->engine());
    if (on)
        object_->engine().activateComponent(*this);
    else
        object_->engine().deactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && object_ && object_->activeInHierarchy();
}

bool Component::call(std::string_view operation, const OpArg& arg) {
    const OpInfo* op = type().findOp(operation);
    if (!op) {
        log().printError("no operation '", operation, "' on ", type().name, " of '",
                         object_ ? std::string_view(object_->name()) : std::string_view("?"), "'");
        return false;
    }
    // An operation that takes no argument accepts a call with any kind of argument.
    if (op->arg != arg.kind && op->arg != ArgKind::None) {
        log().printError("operation '", operation, "' of ", type().name, " takes ", argKindName(op->arg),
                         ", not ", argKindName(arg.kind));
        return false;
    }
    if (destroyed_) return false;
    if (object_) {
        PhaseScope scope(object_->engine());
        return object_->engine().guarded(*this, op->name.c_str(), [&] { op->invoke(*this, arg); });
    }
    // Without an object there is no engine to guard the call, so an exception from the operation
    // reaches the caller.
    op->invoke(*this, arg);
    return true;
}

}  // namespace sk
