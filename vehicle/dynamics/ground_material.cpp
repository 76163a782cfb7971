/*
 * Looks up the ground entry for a physics material; the first match wins.
 */
#include "vehicle/dynamics/ground_material.h"

const GroundMaterial* GroundMaterialManager::GetGroundMaterial(const sk::PhysicsMaterial* material) const {
    for (const GroundMaterial& g : groundMaterials)
        if (g.physicMaterial.get() == material) return &g;
    return nullptr;
}
