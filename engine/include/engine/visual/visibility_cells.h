// What can be seen from where, for a part of the scene laid out on a grid
// (a town of streets between buildings). Put on a StaticGeometry object: its
// merged meshes are grouped by the cells of this grid instead of their own
// square cells, and while the camera stands in a cell at most
// `maxEyeHeight` metres up, the renderer leaves out the cells that cell
// cannot see. Cell (column c, row r) spans x from origin.x + c * cellSize and
// z from origin.y + r * cellSize; it is number c + r * columns. `visible`
// holds one list per cell (in that order): the cells seen from anywhere in
// it, itself included. A merged part belongs to the cell its centre is in
// (or the nearest one, for a centre just outside the grid) if its bounds lie
// within that cell grown by `reach` metres on every side; a cell is seen if
// anything within that grown square may be seen. Parts that reach further
// (the land round a town) are always drawn, and so is everything when the
// camera is outside the grid or above `maxEyeHeight`. The lists are made by whoever builds the layout
// (tools/content/city_map_visibility.py for the city) and must be
// conservative: a cell missing from a list vanishes from view.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace sk {

class FieldCheck;

class VisibilityCells : public Component {
    SK_TYPE(VisibilityCells, Component)
public:
    Vec2 origin{0};  // world x, z of the grid's lowest corner
    float cellSize = 36;
    int columns = 1;  // cells along x
    int rows = 1;     // cells along z
    float maxEyeHeight = 10;
    float reach = 0;
    std::vector<std::vector<int>> visible;

    static void describe(TypeBuilder<VisibilityCells>& t);
    void checkFields(FieldCheck& check) const;

    int cellCount() const { return columns * rows; }
    // The cell at a world position (its y ignored), or -1 outside the grid.
    int cellAt(const Vec3& p) const;
    // The cell a part with these world bounds belongs to, or -1 (always drawn).
    int cellOfBounds(const Vec3& lo, const Vec3& hi) const;
    // Whether a camera in cell `from` may see cell `to`: reads the table
    // prepare() made (true for any cell when it was not made).
    bool sees(int from, int to) const {
        if (bits_.empty() || from < 0 || to < 0) return true;
        const size_t i = static_cast<size_t>(from) * static_cast<size_t>(cellCount()) + static_cast<size_t>(to);
        return bits_[i >> 6] >> (i & 63) & 1u;
    }
    // Turns the lists into a table for sees(), once the fields are set (the
    // renderer calls it when it merges the static part). Bad lists (a
    // program's own, not checked by a scene file) leave every cell seen.
    void prepare();

private:
    std::vector<uint64_t> bits_;
};

}  // namespace sk
