#include "engine/physics/internal/height_field_ray.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

// m: a cell's height range is widened by this much before it is compared with the ray,
// so that rounding never drops a cell the ray touches; the same pad keeps the march going
// a little past the nearest hit.
constexpr float kPad = 0.01f;
// Cells per side of a block: a sensor ray crosses two or three of them, and a ray that
// passes well above the ground looks at no cell at all.
constexpr int kBlockCells = 4;
// Blocks across a ray's bounding box, at most, for a look at their heights before the
// march: a sensor's longest ray spans two or three.
constexpr float kMostBlocksAcross = 4;
// Cells under a ray's bounding box, at most, for a look at the cells' own corners: a
// wheel's ray stands over one.
constexpr int kMostCellsToLookAt = 2;

// Reads the settings the back end's own walk goes by; they have no public getters.
struct ShapeInternals : btHeightfieldTerrainShape {
    static int Columns(const btHeightfieldTerrainShape& s) { return s.*(&ShapeInternals::m_heightStickWidth); }
    static int Rows(const btHeightfieldTerrainShape& s) { return s.*(&ShapeInternals::m_heightStickLength); }
    static int UpAxis(const btHeightfieldTerrainShape& s) { return s.*(&ShapeInternals::m_upAxis); }
    static PHY_ScalarType DataType(const btHeightfieldTerrainShape& s) { return s.*(&ShapeInternals::m_heightDataType); }
    static bool Flipped(const btHeightfieldTerrainShape& s) { return s.*(&ShapeInternals::m_flipQuadEdges); }
    static bool Diamond(const btHeightfieldTerrainShape& s) { return s.*(&ShapeInternals::m_useDiamondSubdivision); }
    static float OriginY(const btHeightfieldTerrainShape& s) { return (s.*(&ShapeInternals::m_localOrigin)).y(); }
};

// Hands hits on to the result as the back end's own ray test of a concave shape does.
class TerrainHits final : public btTriangleRaycastCallback {
public:
    TerrainHits(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result, const btCollisionObject& object,
                const btTransform& pose)
        : btTriangleRaycastCallback(from, to, result.m_flags), result_(result), object_(object), pose_(pose) {
        m_hitFraction = result.m_closestHitFraction;
    }

    btScalar reportHit(const btVector3& normal, btScalar fraction, int partId, int triangleIndex) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = partId;
        info.m_triangleIndex = triangleIndex;
        const btVector3 worldNormal = pose_.getBasis() * normal;
        btCollisionWorld::LocalRayResult hit(&object_, &info, worldNormal, fraction);
        return result_.addSingleResult(hit, true);
    }

    // The quad's two triangles, split and ordered as the back end's walk does.
    void Quad(const btHeightfieldTerrainShape& shape, int x, int z, bool flipped) {
        btVector3 v00, v10, v01, v11;
        shape.getVertex(x, z, v00);
        shape.getVertex(x + 1, z, v10);
        shape.getVertex(x, z + 1, v01);
        shape.getVertex(x + 1, z + 1, v11);
        if (flipped) {
            btVector3 first[3] = {v00, v10, v11};
            processTriangle(first, x, z);
            btVector3 second[3] = {v00, v11, v01};
            processTriangle(second, x, z);
        } else {
            btVector3 first[3] = {v00, v01, v10};
            processTriangle(first, x, z);
            btVector3 second[3] = {v10, v01, v11};
            processTriangle(second, x, z);
        }
    }

private:
    btCollisionWorld::RayResultCallback& result_;
    const btCollisionObject& object_;
    const btTransform& pose_;
};

}  // namespace

std::optional<HeightFieldRay> HeightFieldRay::For(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape == nullptr || shape->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return std::nullopt;
    const auto& field = *static_cast<const btHeightfieldTerrainShape*>(shape);
    const ColliderRecord* rec = RecordOf(shape);
    const int columns = ShapeInternals::Columns(field);
    const int rows = ShapeInternals::Rows(field);
    if (rec == nullptr || ShapeInternals::UpAxis(field) != 1 || ShapeInternals::DataType(field) != PHY_FLOAT || columns < 2 || rows < 2 ||
        rec->built.heights.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) ||
        field.getLocalScaling().y() != 1)
        return std::nullopt;

    HeightFieldRay march;
    march.object_ = &object;
    march.shape_ = &field;
    march.heights_ = rec->built.heights.data();
    march.samplesPerRow_ = columns;
    march.flipped_ = ShapeInternals::Flipped(field);
    march.diamond_ = ShapeInternals::Diamond(field);
    march.originY_ = ShapeInternals::OriginY(field);
    btVector3 corner;
    field.getVertex(0, 0, corner);
    march.cells_.originX = corner.x();
    march.cells_.originZ = corner.z();
    march.cells_.cellX = field.getLocalScaling().x();
    march.cells_.cellZ = field.getLocalScaling().z();
    march.cells_.columns = columns - 1;
    march.cells_.rows = rows - 1;

    march.blocks_ = march.cells_;
    march.blocks_.cellX *= kBlockCells;
    march.blocks_.cellZ *= kBlockCells;
    march.blocks_.columns = (columns - 1 + kBlockCells - 1) / kBlockCells;
    march.blocks_.rows = (rows - 1 + kBlockCells - 1) / kBlockCells;
    const std::size_t blocks = static_cast<std::size_t>(march.blocks_.columns) * static_cast<std::size_t>(march.blocks_.rows);
    march.blockLows_.assign(blocks, HUGE_VALF);
    march.blockHighs_.assign(blocks, -HUGE_VALF);
    // A block's samples run one past its last cell: the far corners of those cells.
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const float h = march.heights_[static_cast<std::size_t>(z) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)];
            for (int bz = std::max(0, (z - 1) / kBlockCells); bz <= std::min(z / kBlockCells, march.blocks_.rows - 1); ++bz)
                for (int bx = std::max(0, (x - 1) / kBlockCells); bx <= std::min(x / kBlockCells, march.blocks_.columns - 1); ++bx) {
                    const std::size_t b = static_cast<std::size_t>(bz) * static_cast<std::size_t>(march.blocks_.columns) + static_cast<std::size_t>(bx);
                    march.blockLows_[b] = std::min(march.blockLows_[b], h);
                    march.blockHighs_[b] = std::max(march.blockHighs_[b], h);
                }
        }
    return march;
}

bool HeightFieldRay::PassesClear(const btVector3& from, const btVector3& to) const {
    const float lowX = std::min(from.x(), to.x()) - kPad, highX = std::max(from.x(), to.x()) + kPad;
    const float lowZ = std::min(from.z(), to.z()) - kPad, highZ = std::max(from.z(), to.z()) + kPad;
    // Long rays (and ones with no finite box) are left to the march.
    if (!(highX - lowX <= kMostBlocksAcross * blocks_.cellX && highZ - lowZ <= kMostBlocksAcross * blocks_.cellZ)) return false;
    // The march pads heights by kPad, and its stretches' ends are rounded: twice the pad
    // here covers both. Heights are the samples' own, the segment's are the shape's.
    const float lowY = std::min(from.y(), to.y()) + originY_ - 2 * kPad;
    const float highY = std::max(from.y(), to.y()) + originY_ + 2 * kPad;
    return blocks_.SpanClearOf(lowX, highX, lowZ, highZ, lowY, highY, blockLows_, blockHighs_);
}

bool HeightFieldRay::PassesClearOfCells(const btVector3& from, const btVector3& to) const {
    const float lowX = std::min(from.x(), to.x()) - kPad, highX = std::max(from.x(), to.x()) + kPad;
    const float lowZ = std::min(from.z(), to.z()) - kPad, highZ = std::max(from.z(), to.z()) + kPad;
    if (!(highX - lowX <= cells_.cellX && highZ - lowZ <= cells_.cellZ)) return false;
    const float lowY = std::min(from.y(), to.y()) + originY_ - 2 * kPad;  // padded as in PassesClear
    const float highY = std::max(from.y(), to.y()) + originY_ + 2 * kPad;
    int c0, c1, r0, r1;
    cells_.CellsUnder(lowX, highX, lowZ, highZ, c0, c1, r0, r1);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsToLookAt) return false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const float* h = heights_ + static_cast<std::ptrdiff_t>(r) * samplesPerRow_ + c;
            const float h00 = h[0], h10 = h[1], h01 = h[samplesPerRow_], h11 = h[samplesPerRow_ + 1];
            if (lowY <= std::max(std::max(h00, h10), std::max(h01, h11)) && highY >= std::min(std::min(h00, h10), std::min(h01, h11)))
                return false;
        }
    return true;
}

void HeightFieldRay::Cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const {
    const btTransform& pose = object_->getWorldTransform();
    // Most sensor rays pass above the ground under them: a look at the heights of the
    // blocks around them answers them for a fraction of the march. For ground that stands
    // still and is moved but not turned (every track's) that look needs no change of frame.
    if (object_->isStaticObject() && object_->getUpdateRevisionInternal() != poseRevision_) {
        poseRevision_ = object_->getUpdateRevisionInternal();
        const btMatrix3x3& basis = pose.getBasis();
        poseMovesOnly_ = basis[0] == btVector3(1, 0, 0) && basis[1] == btVector3(0, 1, 0) && basis[2] == btVector3(0, 0, 1);
        poseOrigin_ = pose.getOrigin();
    }
    const bool movesOnly = object_->isStaticObject() && poseMovesOnly_;
    if (movesOnly && PassesClear(from - poseOrigin_, to - poseOrigin_)) return;
    // The ray in the shape's frame, worked out as the back end's ray test does.
    const btTransform toShape = pose.inverse();
    const btVector3 localFrom = toShape * from;
    const btVector3 localTo = toShape * to;
    if (!movesOnly && PassesClear(localFrom, localTo)) return;
    // A short ray the blocks could not answer (a wheel's, the ground close under the road)
    // is held against its cells' own corners, and only as far as the nearest hit so far
    // (none beyond it counts; a centimetre past it covers rounding).
    {
        btVector3 end = localTo;
        const btScalar nearest = result.m_closestHitFraction;
        if (nearest < 1) {
            const btVector3 along = localTo - localFrom;
            const btScalar reach = nearest + kPad / along.length();
            if (reach < 1) end = localFrom + along * reach;
        }
        if (PassesClearOfCells(localFrom, end)) return;
    }
    TerrainHits ray(localFrom, localTo, result, *object_, pose);

    const btVector3 along = localTo - localFrom;
    const float acrossGround = std::sqrt(along.x() * along.x() + along.z() * along.z());
    const float stopMargin = acrossGround > 0 ? 2 * kPad / acrossGround : HUGE_VALF;
    // Whether the ray's stretch from enter to exit passes clear of heights low to high.
    const auto clear = [&](float enter, float exit, float low, float high) {
        const float a = localFrom.y() + along.y() * enter;
        const float b = localFrom.y() + along.y() * exit;
        return std::min(a, b) > high - originY_ + kPad || std::max(a, b) < low - originY_ - kPad;
    };
    bool stopped = false;
    blocks_.Walk(localFrom, localTo, [&](int blockColumn, int blockRow, float blockEnter, float blockExit) {
        if (blockEnter > ray.m_hitFraction + stopMargin) return false;
        const std::size_t block = static_cast<std::size_t>(blockRow) * static_cast<std::size_t>(blocks_.columns) + static_cast<std::size_t>(blockColumn);
        if (clear(blockEnter, blockExit, blockLows_[block], blockHighs_[block])) return true;
        // The cells under the block's stretch; fractions of that stretch, turned back into
        // the ray's. At its ends the walk may step onto a neighbour's cell, which is the
        // neighbour's to test (once: a ray that keeps every hit must not see one twice).
        const float span = blockExit - blockEnter;
        const int firstColumn = blockColumn * kBlockCells, firstRow = blockRow * kBlockCells;
        cells_.Walk(localFrom + along * blockEnter, localFrom + along * blockExit, [&](int column, int row, float partEnter, float partExit) {
            if (column < firstColumn || column >= firstColumn + kBlockCells || row < firstRow || row >= firstRow + kBlockCells) return true;
            const float enter = blockEnter + span * partEnter;
            if (enter > ray.m_hitFraction + stopMargin) {
                stopped = true;
                return false;
            }
            const float* h = heights_ + static_cast<std::ptrdiff_t>(row) * samplesPerRow_ + column;
            const float h00 = h[0], h10 = h[1], h01 = h[samplesPerRow_], h11 = h[samplesPerRow_ + 1];
            const float low = std::min(std::min(h00, h10), std::min(h01, h11));
            const float high = std::max(std::max(h00, h10), std::max(h01, h11));
            if (!clear(enter, blockEnter + span * partExit, low, high)) ray.Quad(*shape_, column, row, flipped_ || (diamond_ && ((column + row) & 1) != 0));
            return true;
        });
        return !stopped;
    });
}

}  // namespace engine::physics_internal
