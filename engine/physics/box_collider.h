#pragma once
// BoxCollider: an oriented box around a centre in the object's local frame.

#include <cstring>

#include "engine/physics/collider.h"
#include "engine/physics/internal/shape_desc.h"

namespace engine {

class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    Vec3 center{0, 0, 0};  // m, object's local frame
    Vec3 size{1, 1, 1};    // m, full edge lengths before the object's scale

    void Reflect(FieldVisitor& v) override;
    void DescribeShape(physics_internal::ShapeDesc& out) const override;
    // Inline: the physics world asks every box of the scenery at every step. Bit for bit:
    // a field written again with its value is no change, any other write is one.
    bool SameShape(const physics_internal::ShapeDesc& desc) const override {
        return std::memcmp(&desc.center, &center, sizeof center) == 0 && std::memcmp(&desc.size, &size, sizeof size) == 0;
    }
};

}  // namespace engine
