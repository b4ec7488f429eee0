#pragma once
// Engine-internal: makes the back-end shape a collider asks for.

#include <string>

#include "engine/physics/internal/records.h"

namespace engine::physics_internal {

// Builds desc's shape for collider into out. onDynamicBody turns a non-convex mesh into
// its hull (moving triangle meshes are not simulated). On bad content returns false
// with a message naming the object and the problem in error.
bool BuildShape(const ShapeDesc& desc, const Collider& collider, bool onDynamicBody, BuiltShape& out, std::string& error);

}  // namespace engine::physics_internal
