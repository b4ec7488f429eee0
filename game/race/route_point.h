#pragma once
// RoutePoint: where the route is at some distance along it, and which way it runs there.

#include "engine/core/reflect.h"
#include "engine/math/types.h"

namespace Velrun {

struct RoutePoint {
    engine::Vec3 position{0, 0, 0};   // world position, m
    engine::Vec3 direction{0, 0, 0};  // unit vector along the route (zero only on a degenerate route)

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "position", position);
        engine::Field(v, "direction", direction);
    }
};

}  // namespace Velrun
