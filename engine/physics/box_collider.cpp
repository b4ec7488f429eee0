/*
 * Lists the box's editable fields and fills a shape description from them, with size left unscaled
 * and the object's world scale passed beside it.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal/shape_desc.h"

namespace engine {

void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    Field(v, "center", center);
    Field(v, "size", size);
}

void BoxCollider::DescribeShape(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeKind::Box;
    out.center = center;
    out.size = size;
    out.scale = transform().lossyScale();
}

}  // namespace engine
