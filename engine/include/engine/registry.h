// The registry of component types that scene files may name. Types are listed
// explicitly at start-up (each game folder has a register function), never by
// static initialisers, which a static library would drop.
#pragma once

#include <string_view>

#include "engine/types.h"

namespace sk {

class TypeRegistry {
public:
    static TypeRegistry& global();
    void add(const TypeInfo& type);
    const TypeInfo* find(std::string_view name) const;
    template <class T>
    void add() {
        add(typeOf<T>());
    }

private:
    struct Impl;
    TypeRegistry();
    Impl* impl_;
};

template <class T>
void registerType() {
    TypeRegistry::global().add<T>();
}

// Registers the engine's own component types (UI, visuals, physics, ...).
void registerEngineTypes();

}  // namespace sk
