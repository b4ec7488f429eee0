#pragma once
// PhysicMaterial: the surface of a collider, shared as an asset by every collider that
// names it. Two touching surfaces combine by averaging each value.

#include <string>
#include <string_view>

#include "engine/core/reflect.h"

namespace engine {

struct PhysicMaterial {
    static constexpr std::string_view kAssetType = "PhysicMaterial";

    std::string name;
    float dynamicFriction = 0.6f;  // friction coefficient while sliding, usually 0..1
    float staticFriction = 0.6f;   // friction coefficient at rest, usually 0..1
    float bounciness = 0.0f;       // 0 = no bounce, 1 = no energy lost

    void Reflect(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "dynamicFriction", dynamicFriction);
        Field(v, "staticFriction", staticFriction);
        Field(v, "bounciness", bounciness);
    }
};

}  // namespace engine
