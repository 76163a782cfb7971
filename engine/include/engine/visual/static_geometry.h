// Marks a part of the scene that never moves (the level's roads, kerbs,
// buildings, props): the mesh renderers on this object and everything below
// it are merged, once, into one draw per material per square cell of
// `cellSize` metres, and the renderer culls those cells by the view instead
// of each object. Material edits still show (a merged draw uses the shared
// material itself); moving, switching or re-materialling one of the merged
// objects after the scene has loaded does not, until the merge is made again
// (a new scene, or a static part added or removed). Renderers with a named
// `mesh` asset are drawn one by one as usual.
#pragma once

#include "engine/component.h"

namespace sk {

class StaticGeometry : public Component {
    SK_TYPE(StaticGeometry, Component)
public:
    float cellSize = 50;

    static void describe(TypeBuilder<StaticGeometry>& t) { t.field("cellSize", &StaticGeometry::cellSize); }
};

}  // namespace sk
