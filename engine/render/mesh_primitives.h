#pragma once
// Simple meshes made in code, centred on the origin, with normals, tangents and
// texture coordinates: for tests, placeholders and procedural content.

#include <memory>

#include "engine/render/mesh.h"

namespace engine {

class MeshPrimitives {
public:
    // A cube of 1 m edges (24 vertices, each face textured 0..1).
    static std::shared_ptr<Mesh> Cube();
    // A 1 m square in the XY plane, its front facing -Z (towards a camera looking along +Z).
    static std::shared_ptr<Mesh> Quad();
    // A size × size square in the XZ plane facing up, cut into cells × cells squares.
    static std::shared_ptr<Mesh> Plane(float size = 10, int cells = 10);
    // A sphere of 0.5 m radius made of rings × segments quads.
    static std::shared_ptr<Mesh> Sphere(int rings = 16, int segments = 32);
};

}  // namespace engine
