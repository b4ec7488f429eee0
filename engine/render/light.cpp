#include "engine/render/light.h"

#include "engine/render/render_registry.h"

namespace engine {

void Light::Reflect(FieldVisitor& v) {
    // Stored as "lightType": a content file's component entry already uses "type" for the
    // component's own type name.
    Field(v, "lightType", type);
    Field(v, "color", color);
    Field(v, "intensity", intensity);
    Field(v, "range", range);
}

void Light::OnEnable() { RenderRegistry::Add(*this); }
void Light::OnDisable() { RenderRegistry::Remove(*this); }

}  // namespace engine
