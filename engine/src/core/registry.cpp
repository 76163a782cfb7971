// The registry of component types by name.
#include "engine/registry.h"

#include <map>
#include <string>

#include "engine/log.h"

namespace sk {

// Maps names to component types and fires bindings, which name their type and operation as text.
// The map stores pointers, so a registered TypeInfo must stay alive as long as lookups can return
// it. Binding::fire resolves its target object, then the type, then the component, and logs and
// returns false if one is missing.
struct TypeRegistry::Impl {
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};

TypeRegistry::TypeRegistry() : impl_(new Impl) {}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

void TypeRegistry::add(const TypeInfo& type) {
    // emplace keeps an existing entry, so the first type under a name wins; adding the same type
    // twice is silent.
    auto [it, inserted] = impl_->byName.emplace(type.name, &type);
    if (!inserted && it->second != &type)
        log().printError("two component types share the name '", type.name, "'");
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? nullptr : it->second;
}

}  // namespace sk

#include "engine/engine.h"

namespace sk {

bool Binding::fire() const {
    SceneObject* o = target.get();
    if (!o) {
        log().printError("binding to ", type, ".", operation, ": its target object is missing");
        return false;
    }
    const TypeInfo* t = TypeRegistry::global().find(type);
    Component* c = t ? o->getByType(*t) : nullptr;
    if (!c) {
        log().printError("binding to ", type, ".", operation, ": '", o->name(), "' has no ", type);
        return false;
    }
    return c->call(operation, arg);
}

}  // namespace sk
