/*
 * Builds a fresh, named material of one sky shader on each call; Day leaves its properties alone,
 * and Night overrides four colours and two floats.
 */
#include "engine/render/procedural_sky.h"

namespace engine {
namespace {
std::shared_ptr<Material> Sky(const char* name) {
    auto m = std::make_shared<Material>(Shader::Find("Skybox/Procedural"));
    m->name = name;
    return m;
}
}  // namespace

// The shader's defaults are the day look.
std::shared_ptr<Material> ProceduralSky::Day() { return Sky("DaySky"); }

std::shared_ptr<Material> ProceduralSky::Night() {
    auto m = Sky("NightSky");
    // Properties not set here, such as _SunDirection, keep the shader's defaults, as in Day.
    m->SetColor("_TopColor", {0.01f, 0.015f, 0.05f, 1});
    m->SetColor("_HorizonColor", {0.05f, 0.07f, 0.14f, 1});
    m->SetColor("_GroundColor", {0.02f, 0.02f, 0.03f, 1});
    m->SetColor("_SunColor", {0.85f, 0.87f, 0.95f, 1});
    m->SetFloat("_SunSize", 1.8f);
    m->SetFloat("_Stars", 1);
    return m;
}

}  // namespace engine
