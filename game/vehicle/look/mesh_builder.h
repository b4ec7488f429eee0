#pragma once
// MeshBuilder: gathers flat-shaded, vertex-coloured convex solids (boxes, slanted
// blocks, limbs, cylinders, balls) into one mesh, so that a whole vehicle part is one
// draw call. Every face gets its own vertices and its own normal, which gives the
// faceted low-poly look; faces are wound to face away from the solid's inside, so a
// solid is closed whichever order its corners come in.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/color32.h"
#include "engine/render/mesh.h"

namespace Velrun {

class MeshBuilder {
public:
    // Corners of a six-faced block: the bottom four, then the top four in the same
    // order round (left-back, right-back, right-front, left-front). Any block whose
    // faces stay planar works: boxes, wedges, tapered cabins.
    using BlockCorners = std::array<engine::Vec3, 8>;

    // An axis-aligned box, size in m (full edges).
    void Box(engine::Vec3 centre, engine::Vec3 size, engine::Color32 colour);
    void Block(const BlockCorners& corners, engine::Color32 colour);
    // A square-section bar from one point to another: width across (sideways, kept
    // horizontal where it can be) and depth, m.
    void Limb(engine::Vec3 from, engine::Vec3 to, float width, float depth, engine::Color32 colour);
    // A prism of `segments` sides round axis (unit), length m along it, centred on centre.
    void Cylinder(engine::Vec3 centre, engine::Vec3 axis, float radius, float length, int segments, engine::Color32 side,
                  engine::Color32 caps);
    // A faceted ball: rings × segments faces.
    void Ball(engine::Vec3 centre, engine::Vec3 radii, int rings, int segments, engine::Color32 colour);

    // A flat convex polygon facing away from inside (a point of the solid it belongs to).
    void Face(std::span<const engine::Vec3> polygon, engine::Vec3 inside, engine::Color32 colour);

    bool empty() const { return positions_.empty(); }
    std::shared_ptr<engine::Mesh> Build(std::string name) const;

private:
    std::vector<engine::Vec3> positions_;
    std::vector<engine::Vec3> normals_;
    std::vector<engine::Color32> colours_;
    std::vector<int> triangles_;
};

}  // namespace Velrun
