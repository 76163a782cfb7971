/*
 * Splits the ground plane into a grid of square cells and keeps, for each cell, the list of cells
 * marked visible from it. checkFields() reports a bad grid or list, while prepare() packs the
 * lists into one bit table, bits_, and leaves it empty when they do not fit the grid. cellAt() and
 * cellOfBounds() turn a point or a box into a cell number, counted along x and then z, or -1 for
 * none. prepare() must run again after columns, rows or visible change.
 */
#include "engine/visual/visibility_cells.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/behaviour.h"

namespace sk {

void VisibilityCells::describe(TypeBuilder<VisibilityCells>& t) {
    t.field("origin", &VisibilityCells::origin)
        .field("cellSize", &VisibilityCells::cellSize, FieldRange::above(0))
        .field("columns", &VisibilityCells::columns, FieldRange::atLeast(1, 4096))
        .field("rows", &VisibilityCells::rows, FieldRange::atLeast(1, 4096))
        .field("maxEyeHeight", &VisibilityCells::maxEyeHeight)
        .field("reach", &VisibilityCells::reach, FieldRange::atLeast(0))
        .field("visible", &VisibilityCells::visible);
}

void VisibilityCells::checkFields(FieldCheck& check) const {
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) check.error("origin", "is not a number");
    if (!std::isfinite(maxEyeHeight)) check.error("maxEyeHeight", "is not a number");
    // The product is taken in long long because two large ints could overflow. Returning here
    // keeps a bad size away from the checks below.
    if (columns < 1 || rows < 1 || static_cast<long long>(columns) * rows > 65536) {
        check.error("columns", "the grid must have 1 .. 65536 cells");
        return;
    }
    const auto n = static_cast<size_t>(cellCount());
    if (visible.size() != n) {
        check.error("visible", "needs one list per cell (" + std::to_string(n) + " for " + std::to_string(columns) +
                                   " x " + std::to_string(rows) + "), not " + std::to_string(visible.size()));
        return;
    }
    for (size_t c = 0; c < n; ++c)
        for (size_t k = 0; k < visible[c].size(); ++k)
            if (visible[c][k] < 0 || static_cast<size_t>(visible[c][k]) >= n) {
                check.error("visible[" + std::to_string(c) + "][" + std::to_string(k) + "]",
                            std::to_string(visible[c][k]) + " is not a cell (0 .. " + std::to_string(n - 1) + ")");
                return;
            }
}

// origin.y holds the z coordinate of the grid's corner. NaN fails the combined test, giving -1
// before any cast to int.
int VisibilityCells::cellAt(const Vec3& p) const {
    if (!(cellSize > 0)) return -1;
    const float fx = std::floor((p.x - origin.x) / cellSize), fz = std::floor((p.z - origin.y) / cellSize);
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(columns) && fz < static_cast<float>(rows))) return -1;
    return static_cast<int>(fx) + static_cast<int>(fz) * columns;
}

// Picks the cell under the box's centre, clamped into the grid, and accepts it only if the box
// fits in that cell widened by reach on each side. With origin 0, cellSize 10 and reach 2, the
// first column takes x from -2 to 12. Height is ignored.
int VisibilityCells::cellOfBounds(const Vec3& lo, const Vec3& hi) const {
    if (!(cellSize > 0) || columns < 1 || rows < 1) return -1;
    const Vec3 c = (lo + hi) * 0.5f;
    const float fx = std::floor((c.x - origin.x) / cellSize), fz = std::floor((c.z - origin.y) / cellSize);
    if (!std::isfinite(fx) || !std::isfinite(fz)) return -1;
    const int i = static_cast<int>(std::clamp(fx, 0.0f, static_cast<float>(columns - 1)));
    const int j = static_cast<int>(std::clamp(fz, 0.0f, static_cast<float>(rows - 1)));
    const float x0 = origin.x + static_cast<float>(i) * cellSize - reach, z0 = origin.y + static_cast<float>(j) * cellSize - reach;
    const float x1 = x0 + cellSize + 2 * reach, z1 = z0 + cellSize + 2 * reach;
    if (lo.x < x0 || lo.z < z0 || hi.x > x1 || hi.z > z1) return -1;
    return i + j * columns;
}

void VisibilityCells::prepare() {
    bits_.clear();
    const long long n = static_cast<long long>(columns) * rows;
    if (columns < 1 || rows < 1 || n > 65536 || visible.size() != static_cast<size_t>(n)) return;
    const auto cells = static_cast<size_t>(n);
    std::vector<uint64_t> bits((cells * cells + 63) / 64, 0);
    for (size_t from = 0; from < cells; ++from)
        for (int to : visible[from]) {
            if (to < 0 || static_cast<size_t>(to) >= cells) return;
            const size_t i = from * cells + static_cast<size_t>(to);
            // With 4 cells, from 2 and to 3 give i = 11, which is bit 11 of word 0.
            bits[i >> 6] |= uint64_t{1} << (i & 63);
        }
    bits_ = std::move(bits);
}

}  // namespace sk
