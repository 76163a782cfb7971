// Validation of a read scene document against the registered component types.
// Every component is made here, detached from any object, and its fields are
// written as they are checked; references are resolved to document positions
// and written once the objects exist.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "scenefile/scene_document.h"

namespace sk::scenefile {

// A reference field waiting for its target to exist.
struct PendingRef {
    void* slot;     // an ObjectRef, or a Handle of some component type
    int object;     // target object, by document position
    int component;  // target component, by position in Prepared::components; -1 for an object reference
};

struct Prepared {
    std::vector<std::unique_ptr<Component>> components;  // in document order
    std::vector<int> firstComponent;                     // per object, and one past the last
    std::vector<PendingRef> refs;
};

// Returns true if the document is free of errors; `out` then holds every
// component ready to be added. On false the made components are in `out` too,
// and are freed with it.
bool prepareScene(const SceneDocument& doc, std::vector<SceneError>& errors, Prepared& out);

}  // namespace sk::scenefile
