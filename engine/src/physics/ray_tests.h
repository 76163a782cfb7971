// Exact ray tests shared by the single ray cast and the wheels' batched query.
#pragma once

#include "physics/world_impl.h"

namespace sk::phys {

// The exact hit of the segment from -> to (t in [0, 1]) on a box, sphere or
// capsule collider placed at `at`; false for meshes and for a segment that
// starts inside the shape.
bool exactHit(const ColliderState& s, const btTransform& at, const btVector3& from, const btVector3& to, btScalar& t,
              btVector3& normal);
// The same with the collider's frame given: `inv` takes world points into
// it (at.inverse()), `basis` is at's rotation.
bool exactHitIn(const ColliderState& s, const btTransform& inv, const btMatrix3x3& basis, const btVector3& from,
                const btVector3& to, btScalar& t, btVector3& normal);
// The collider's layer is in the mask.
bool inMask(const ColliderState& s, uint32_t mask);

}  // namespace sk::phys
