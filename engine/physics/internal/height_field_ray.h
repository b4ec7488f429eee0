#pragma once
// Engine-internal: a ray's march over a height field's cells, in place of the back end's
// own ray test of the shape. It hands the same triangles, in the same order and with the
// same corners, to the back end's own ray-triangle test, in the shape's frame as the back
// end does, so it reports the hits the back end's walk reports; but it passes over each
// block of cells, and each cell, whose heights all lie above or below the ray's stretch
// over it, and stops at the first cell that starts beyond the nearest hit so far (the
// back end goes on to the end of the ray, whatever it has found).

#include <btBulletDynamicsCommon.h>

#include <optional>
#include <vector>

#include "engine/physics/internal/xz_grid.h"

class btHeightfieldTerrainShape;

namespace engine::physics_internal {

class HeightFieldRay {
public:
    // The march for object's shape, or nothing when the shape is not a height field it
    // knows how to walk like the back end (float heights, Y up, unscaled heights).
    static std::optional<HeightFieldRay> For(const btCollisionObject& object);

    const btCollisionObject* object() const { return object_; }

    // Reports the hits on the segment from → to (world space) to result as the back end's
    // own ray test of the object does: back faces per result.m_flags, part = column,
    // triangle index = row, normals in world space.
    void Cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const;

private:
    HeightFieldRay() = default;
    // Whether the segment (in the shape's frame) passes clear of the heights of every
    // block under its own bounding box, so that the march would test no cell.
    bool PassesClear(const btVector3& from, const btVector3& to) const;
    // The same for a segment over a cell or two, against those cells' own corners (a
    // block's heights reach further); false for longer ones.
    bool PassesClearOfCells(const btVector3& from, const btVector3& to) const;

    const btCollisionObject* object_ = nullptr;
    const btHeightfieldTerrainShape* shape_ = nullptr;
    const float* heights_ = nullptr;  // row by row, columns + 1 samples a row
    int samplesPerRow_ = 0;
    bool flipped_ = false;  // quads split the other way (all, or every other one)
    bool diamond_ = false;
    float originY_ = 0;  // the shape's centre height: a sample's height in its frame is h − originY_
    XzGrid cells_;       // in the shape's frame
    XzGrid blocks_;      // square blocks of cells, same frame
    std::vector<float> blockLows_;   // per block: the lowest and highest sample in or around it
    std::vector<float> blockHighs_;
    // The pose of a static object, as of its update revision (every move of one goes
    // through setWorldTransform, which counts it): whether it is a move without a turn,
    // and where to.
    mutable int poseRevision_ = -1;
    mutable bool poseMovesOnly_ = false;
    mutable btVector3 poseOrigin_{0, 0, 0};
};

}  // namespace engine::physics_internal
