#pragma once
// Engine-internal: a uniform grid of cells in the ground plane (X and Z), and the walk
// of a segment over it: the cells its footprint crosses, in order from its start, each
// with the stretch of the segment above it. Rays at the static world use it to look only
// at what lies under them, nearest first, and to stop once nothing nearer can come.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::physics_internal {

struct XzGrid {
    float originX = 0;  // m: the corner of cell (0, 0) with the least X and Z
    float originZ = 0;
    float cellX = 1;  // m: a cell's extent along X and Z
    float cellZ = 1;
    int columns = 0;  // cells along X
    int rows = 0;     // cells along Z

    bool empty() const { return columns <= 0 || rows <= 0; }

    // The columns c0..c1 and rows r0..r1 of the cells under the box lowX..highX ×
    // lowZ..highZ, clamped to the grid.
    void CellsUnder(float lowX, float highX, float lowZ, float highZ, int& c0, int& c1, int& r0, int& r1) const {
        c0 = Cell(lowX, originX, cellX, columns);
        c1 = Cell(highX, originX, cellX, columns);
        r0 = Cell(lowZ, originZ, cellZ, rows);
        r1 = Cell(highZ, originZ, cellZ, rows);
    }

    // Whether the heights lowY..highY over the ground-plane box meet none of the height
    // ranges lows[cell]..highs[cell] of the cells under it (cells row after row).
    bool SpanClearOf(float lowX, float highX, float lowZ, float highZ, float lowY, float highY, const std::vector<float>& lows,
                     const std::vector<float>& highs) const {
        int c0, c1, r0, r1;
        CellsUnder(lowX, highX, lowZ, highZ, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r) {
            const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell = row + static_cast<std::size_t>(c);
                if (lowY <= highs[cell] && highY >= lows[cell]) return false;  // most rays pass above
            }
        }
        return true;
    }

    // Calls visit(column, row, enter, exit) for each cell under the segment from → to,
    // enter ≤ exit being the fractions of the segment where it is above the cell, in
    // order of enter; stops when visit returns false. Fractions are as exact as float
    // arithmetic allows: callers pad what they look for by a little. A segment through
    // a corner steps along Z first (as the back end's height-field walk does).
    template <class Visit>
    void Walk(const btVector3& from, const btVector3& to, Visit&& visit) const {
        if (empty()) return;
        const float dx = to.x() - from.x();
        const float dz = to.z() - from.z();
        float first = 0, last = 1;
        const float farX = originX + cellX * static_cast<float>(columns);
        const float farZ = originZ + cellZ * static_cast<float>(rows);
        const auto inside = [&](const btVector3& p) { return p.x() >= originX && p.x() <= farX && p.z() >= originZ && p.z() <= farZ; };
        if (!inside(from) || !inside(to)) {
            if (!Clip(from.x(), dx, originX, farX, first, last)) return;
            if (!Clip(from.z(), dz, originZ, farZ, first, last)) return;
        }

        int column = Cell(from.x() + dx * first, originX, cellX, columns);
        int row = Cell(from.z() + dz * first, originZ, cellZ, rows);
        const int stepX = dx > 0 ? 1 : dx < 0 ? -1 : 0;
        const int stepZ = dz > 0 ? 1 : dz < 0 ? -1 : 0;
        const float inverseX = stepX != 0 ? 1 / dx : 0;
        const float inverseZ = stepZ != 0 ? 1 / dz : 0;
        // Where the segment crosses the far side of the current column and row.
        const auto crossX = [&](int c) {
            if (stepX == 0) return HUGE_VALF;
            return (originX + cellX * static_cast<float>(stepX > 0 ? c + 1 : c) - from.x()) * inverseX;
        };
        const auto crossZ = [&](int r) {
            if (stepZ == 0) return HUGE_VALF;
            return (originZ + cellZ * static_cast<float>(stepZ > 0 ? r + 1 : r) - from.z()) * inverseZ;
        };
        float nextX = crossX(column);
        float nextZ = crossZ(row);
        float enter = first;
        // Every step moves one column or row on, so this many steps cross the whole grid.
        for (int steps = columns + rows + 1; steps > 0; --steps) {
            const float exit = std::min(std::min(nextX, nextZ), last);
            if (!visit(column, row, enter, std::max(enter, exit))) return;
            if (!(exit < last)) return;
            if (nextX < nextZ) {
                column += stepX;
                if (column < 0 || column >= columns) return;
                enter = std::max(enter, nextX);
                nextX = crossX(column);
            } else {
                row += stepZ;
                if (row < 0 || row >= rows) return;
                enter = std::max(enter, nextZ);
                nextZ = crossZ(row);
            }
        }
    }

private:
    // Narrows [first, last] to where p + d·t lies within [lo, hi]; false when nowhere.
    static bool Clip(float p, float d, float lo, float hi, float& first, float& last) {
        if (d == 0) return p >= lo && p <= hi;
        float a = (lo - p) / d;
        float b = (hi - p) / d;
        if (a > b) std::swap(a, b);
        first = std::max(first, a);
        last = std::min(last, b);
        return first <= last;
    }

    static int Cell(float p, float origin, float size, int count) {
        const float at = (p - origin) / size;
        if (!(at >= 0)) return 0;
        return at >= static_cast<float>(count) ? count - 1 : static_cast<int>(at);  // truncation floors a positive
    }
};

}  // namespace engine::physics_internal
