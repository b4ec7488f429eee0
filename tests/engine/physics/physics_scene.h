/*
 * Each builder adds a new object to the scene it is given and returns a reference to it, or to its
 * Rigidbody, so a test can adjust it before stepping the world. Objects without a Rigidbody serve
 * as fixed obstacles, while BoxBody makes the moving ones. ContactJournal appends to a list that
 * the test owns, and Count then tallies exact entries in it.
 */
#pragma once
// Small physics scenes built in code: ground pieces, bodies and a behaviour that
// journals contact callbacks.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine::test {

// A body at 5 m/s moves 0.1 m in one such step, and one at 50 m/s moves 1 m.
inline constexpr float kStep = 0.02f;  // s, the project's fixed step

// Writes "<label>.<callback>:<other object>" for every contact callback it receives.
class ContactJournal : public Behaviour {
    ENGINE_COMPONENT(ContactJournal)
public:
    ContactJournal() = default;
    ContactJournal(std::vector<std::string>* j, std::string l) : journal(j), label(std::move(l)) {}

    // Borrowed, not owned: the list must outlive this component. Several components may share one
    // list, which then shows the order of their callbacks. While null, nothing is written.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // Overwritten on each collision enter and left alone by exits and triggers.
    Collision lastCollision;

    void Note(const char* what, const Collider& other) {
        if (journal != nullptr) journal->push_back(label + "." + what + ":" + other.gameObject().name);
    }
    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override {
        Note("CollisionEnter", *c.collider);
        lastCollision = c;
    }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }
};

// Compares whole entries, so the label, callback and other object's name must all match, as in
// "box.CollisionEnter:Ground".
inline int Count(const std::vector<std::string>& journal, const std::string& entry) {
    int n = 0;
    for (const auto& e : journal)
        if (e == entry) ++n;
    return n;
}

// A flat square of two triangles per cell, front faces up, centred on the origin.
inline std::shared_ptr<PhysicsMesh> GridMesh(float size, int cells) {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->name = "Grid";
    // cells must be at least 1. With size 200 and 20 cells, a cell is 10 wide, the corners run
    // from -100 to 100, and there are 441 vertices and 800 triangles.
    const float cell = size / static_cast<float>(cells);
    const float origin = -size / 2;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.push_back({origin + static_cast<float>(x) * cell, 0, origin + static_cast<float>(z) * cell});
    // A row holds cells + 1 vertices, one more than its cells: with 20 cells, at(3, 2) is 2 * 21 +
    // 3 = 45.
    const auto at = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Clockwise seen from above (+Y): the front face looks up.
            mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
            // The other half of the cell shares the diagonal and must keep the same winding, or it
            // would face down.
            mesh->indices.insert(mesh->indices.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
    return mesh;
}

inline GameObject& MeshGround(Scene& s, float size = 200, int cells = 20, Vec3 position = {0, 0, 0}) {
    GameObject& go = s.CreateGameObject("Ground");
    go.transform().SetPosition(position);
    go.AddComponent<MeshCollider>().SetSharedMesh(GridMesh(size, cells));
    return go;
}

// size gives full edge lengths: {1, 4, 4} at the origin spans x from -0.5 to 0.5.
inline GameObject& StaticBox(Scene& s, std::string name, Vec3 position, Vec3 size) {
    GameObject& go = s.CreateGameObject(std::move(name));
    go.transform().SetPosition(position);
    go.AddComponent<BoxCollider>().size = size;
    return go;
}

// Gravity and isKinematic keep their defaults; callers that need otherwise set them on the
// returned body.
inline Rigidbody& BoxBody(Scene& s, std::string name, Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1) {
    GameObject& go = s.CreateGameObject(std::move(name));
    go.transform().SetPosition(position);
    go.AddComponent<BoxCollider>().size = size;
    Rigidbody& rb = go.AddComponent<Rigidbody>();
    rb.mass = mass;
    return rb;
}

}  // namespace engine::test
