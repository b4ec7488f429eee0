#include "engine/physics/internal/triangle_grid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::physics_internal {
namespace {

// m: a cell's side. Road triangles are a few metres long; cells of about their size keep
// a wheel's ray down to a few triangles and a sensor's ray to a handful of cells.
constexpr float kCellSize = 4;
// A huge map gets larger cells rather than an ever larger table (12 bytes a cell).
constexpr double kMostCells = 1 << 18;
// Cells across a ray's bounding box, at most, for a look at their heights before the walk:
// a sensor's longest ray (18 m) spans five along each axis.
constexpr float kMostCellsAcross = 8;

}  // namespace

void TriangleGrid::Build(std::vector<Corners> corners, std::vector<Id> ids) {
    Clear();
    if (ids.empty() || corners.size() != ids.size()) return;
    corners_ = std::move(corners);
    ids_ = std::move(ids);
    const std::size_t count = ids_.size();

    std::vector<Box> boxes(count);
    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    float hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (std::size_t t = 0; t < count; ++t) {
        Box& box = boxes[t];
        for (int axis = 0; axis < 3; ++axis) {
            const float a = corners_[t][axis], b = corners_[t][3 + axis], c = corners_[t][6 + axis];
            box.lo[axis] = std::min({a, b, c}) - kPad;
            box.hi[axis] = std::max({a, b, c}) + kPad;
            lo[axis] = std::min(lo[axis], box.lo[axis]);
            hi[axis] = std::max(hi[axis], box.hi[axis]);
        }
    }

    const double width = static_cast<double>(hi[0]) - lo[0];
    const double depth = static_cast<double>(hi[2]) - lo[2];
    const double cell = std::max<double>(kCellSize, std::sqrt(width * depth / kMostCells));
    grid_.originX = lo[0];
    grid_.originZ = lo[2];
    grid_.cellX = static_cast<float>(cell);
    grid_.cellZ = static_cast<float>(cell);
    grid_.columns = std::max(1, static_cast<int>(std::ceil(width / cell)));
    grid_.rows = std::max(1, static_cast<int>(std::ceil(depth / cell)));
    // The far edge must hold the largest box even after rounding.
    while (grid_.originX + grid_.cellX * static_cast<float>(grid_.columns) < hi[0]) ++grid_.columns;
    while (grid_.originZ + grid_.cellZ * static_cast<float>(grid_.rows) < hi[2]) ++grid_.rows;

    const std::size_t cells = static_cast<std::size_t>(grid_.columns) * static_cast<std::size_t>(grid_.rows);
    firsts_.assign(cells + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (std::size_t c = 0; c < cells; ++c) firsts_[c + 1] += firsts_[c];
            refs_.resize(firsts_[cells]);
        }
        std::vector<uint32_t> filled(pass == 1 ? cells : 0, 0);
        for (std::size_t t = 0; t < count; ++t) {
            const Box& box = boxes[t];
            int c0, c1, r0, r1;
            grid_.CellsUnder(box.lo[0], box.hi[0], box.lo[2], box.hi[2], c0, c1, r0, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(grid_.columns) + static_cast<std::size_t>(c);
                    if (pass == 0) ++firsts_[cell + 1];
                    else
                        refs_[firsts_[cell] + filled[cell]++] = {box.hi[1], box.lo[1], box.lo[0], box.hi[0], box.lo[2], box.hi[2],
                                                                 static_cast<uint32_t>(t)};
                }
        }
    }

    cellBottoms_.assign(cells, HUGE_VALF);
    cellTops_.assign(cells, -HUGE_VALF);
    for (std::size_t c = 0; c < cells; ++c) {
        const auto begin = refs_.begin() + firsts_[c];
        const auto end = refs_.begin() + firsts_[c + 1];
        // Highest top first, so that a ray passing above the rest can stop looking.
        std::stable_sort(begin, end, [](const Ref& a, const Ref& b) { return a.topY > b.topY; });
        for (auto it = begin; it != end; ++it) {
            cellBottoms_[c] = std::min(cellBottoms_[c], it->bottomY);
            cellTops_[c] = std::max(cellTops_[c], it->topY);
        }
    }
    marks_.assign(count, 0);
}

uint32_t TriangleGrid::NextMark() const {
    if (++mark_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        mark_ = 1;
    }
    return mark_;
}

bool TriangleGrid::PassesClear(const btVector3& from, const btVector3& to) const {
    if (empty()) return true;
    const float lowX = std::min(from.x(), to.x()) - kPad, highX = std::max(from.x(), to.x()) + kPad;
    const float lowZ = std::min(from.z(), to.z()) - kPad, highZ = std::max(from.z(), to.z()) + kPad;
    // Long rays (and ones with no finite box) are left to the walk.
    if (!(highX - lowX <= kMostCellsAcross * grid_.cellX && highZ - lowZ <= kMostCellsAcross * grid_.cellZ)) return false;
    // The walk pads a stretch's heights by kPad, and its stretches' ends are rounded:
    // twice the pad here covers both.
    const float lowY = std::min(from.y(), to.y()) - 2 * kPad;
    const float highY = std::max(from.y(), to.y()) + 2 * kPad;
    return grid_.SpanClearOf(lowX, highX, lowZ, highZ, lowY, highY, cellBottoms_, cellTops_);
}

void TriangleGrid::Raycast(Ray& ray) const {
    if (empty()) return;
    const btVector3 from = ray.m_from;
    const btVector3 along = ray.m_to - ray.m_from;
    const float acrossGround = std::sqrt(along.x() * along.x() + along.z() * along.z());
    // A hit lies in a cell whose stretch starts before it; rounding moves stretches by far
    // less than the pad.
    const float stopMargin = acrossGround > 0 ? 2 * kPad / acrossGround : HUGE_VALF;
    const uint32_t mark = NextMark();
    // The hit taken last, which limits the ray unless the ray keeps going past hits.
    uint32_t nearest = UINT32_MAX;
    float nearestFraction = 0;
    grid_.Walk(from, ray.m_to, [&](int column, int row, float enter, float exit) {
        if (enter > ray.m_hitFraction + stopMargin) return false;
        const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid_.columns) + static_cast<std::size_t>(column);
        const uint32_t begin = firsts_[cell];
        const uint32_t end = firsts_[cell + 1];
        if (begin == end) return true;
        // The box of the stretch of the ray above this cell, its height first: a sensor's
        // ray passes above most cells it crosses.
        const float ya = from.y() + along.y() * enter;
        const float yb = from.y() + along.y() * exit;
        const float lowY = std::min(ya, yb) - kPad;
        const float highY = std::max(ya, yb) + kPad;
        if (highY < cellBottoms_[cell] || lowY > cellTops_[cell]) return true;
        const float xa = from.x() + along.x() * enter;
        const float xb = from.x() + along.x() * exit;
        const float za = from.z() + along.z() * enter;
        const float zb = from.z() + along.z() * exit;
        const float lo[3] = {std::min(xa, xb) - kPad, lowY, std::min(za, zb) - kPad};
        const float hi[3] = {std::max(xa, xb) + kPad, highY, std::max(za, zb) + kPad};
        for (uint32_t k = begin; k < end; ++k) {
            const Ref& ref = refs_[k];
            if (ref.topY < lo[1]) break;  // this and every later one lies below the ray
            if (ref.bottomY > hi[1] || ref.highX < lo[0] || ref.lowX > hi[0] || ref.highZ < lo[2] || ref.lowZ > hi[2]) continue;
            const uint32_t t = ref.triangle;
            if (marks_[t] == mark) continue;
            marks_[t] = mark;
            // The back end's test takes only a strictly nearer hit; a triangle given before
            // the nearest one also takes a hit at the same distance.
            const float limit = ray.m_hitFraction;
            const bool tie = t < nearest && nearest != UINT32_MAX && limit == nearestFraction;
            if (tie) ray.m_hitFraction = std::nextafter(limit, HUGE_VALF);
            ray.taken = false;
            // The back end's own test (not an override), on the corners its tree would pass
            // (as three floats each, the fourth component zero).
            const Corners& p = corners_[t];
            btVector3 triangle[3] = {{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}};
            ray.btTriangleRaycastCallback::processTriangle(triangle, ids_[t].part, ids_[t].index);
            if (ray.taken) {
                nearest = t;
                nearestFraction = ray.takenFraction;
            } else if (tie) {
                ray.m_hitFraction = limit;
            }
        }
        return true;
    });
}

}  // namespace engine::physics_internal
