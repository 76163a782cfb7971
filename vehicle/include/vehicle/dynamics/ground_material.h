// Ground surfaces under the wheels: how much grip and rolling drag a road,
// grass or gravel gives, keyed by the physics material of the collider a wheel
// stands on. One GroundMaterialManager in the scene holds the table; without
// one every wheel uses the vehicle's default grip and drag.
#pragma once

#include "engine/engine.h"
#include "engine/physics/physics_material.h"

struct GroundMaterial {
    enum class SurfaceType { Hard, Soft };

    sk::Ref<sk::PhysicsMaterial> physicMaterial;  // lookup key
    float grip = 1.0f;   // multiplies the tyre grip
    float drag = 0.1f;   // rolling drag coefficient
    sk::ObjectRef marksRenderer;    // tyre marks (vehicle extras)
    sk::ObjectRef particleEmitter;  // tyre smoke (vehicle extras)
    SurfaceType surfaceType = SurfaceType::Hard;

    static void describe(sk::StructBuilder<GroundMaterial>& b) {
        b.field("physicMaterial", &GroundMaterial::physicMaterial);
        b.field("grip", &GroundMaterial::grip);
        b.field("drag", &GroundMaterial::drag);
        b.field("marksRenderer", &GroundMaterial::marksRenderer);
        b.field("particleEmitter", &GroundMaterial::particleEmitter);
        b.field("surfaceType", &GroundMaterial::surfaceType);
    }
};

template <>
inline constexpr int sk::enumCount<GroundMaterial::SurfaceType> = 2;

// A physics material as the key of a surface lookup, compared the way the
// engine compares objects: a destroyed material counts as none. A fresh key
// matches nothing, not even "no material", so the first lookup always runs.
struct PhysicMaterialKey {
    sk::Ref<sk::PhysicsMaterial> material;
    bool fresh = true;

    bool matches(const sk::PhysicsMaterial* m) const { return !fresh && material.get() == m; }
    void set(const sk::PhysicsMaterial* m) {
        material = m;
        fresh = false;
    }
};

class GroundMaterialManager : public sk::Behaviour {
    SK_TYPE(GroundMaterialManager, sk::Behaviour)
public:
    sk::Array<GroundMaterial> groundMaterials;

    static void describe(sk::TypeBuilder<GroundMaterialManager>& t) {
        t.field("groundMaterials", &GroundMaterialManager::groundMaterials);
    }

    // The first entry whose material is `material` (none equals none), or null.
    // The pointer stays valid while the table is not resized.
    const GroundMaterial* GetGroundMaterial(const sk::PhysicsMaterial* material) const;
};
