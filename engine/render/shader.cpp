/*
 * Builds the table of built-in shaders on first use and looks them up by name, and gives property
 * names small numbers shared by all shaders. Building the table registers the property names it
 * mentions, so the two stores are separate and the name store is created on demand from within the
 * other. Neither is destroyed, which keeps shader pointers valid to the end of the run.
 */
#include "engine/render/shader.h"

#include <map>
#include <memory>

namespace engine {
namespace {

struct PropertyNames {
    // The transparent comparator lets a string_view be looked up without first building a string.
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};

PropertyNames& Names() {
    static auto* names = new PropertyNames;
    return *names;
}

ShaderProperty Prop(std::string_view name, ShaderPropertyType type, Vec4 value) {
    return {Shader::PropertyToID(name), std::string(name), type, value};
}

using T = ShaderPropertyType;
using S = Shader;

// Colour and texture both default to white, so a material that sets neither leaves the other
// factors of the product unchanged.
std::vector<ShaderProperty> Textured() {
    return {Prop("_Color", T::Color, Vec4(1)), Prop("_MainTex", T::Texture, Vec4(1)), Prop("_MainTex_ST", T::Vector, Vec4(1, 1, 0, 0))};
}

// Takes the base by value: each caller passes a fresh list, which is extended and handed back.
std::vector<ShaderProperty> With(std::vector<ShaderProperty> base, std::initializer_list<ShaderProperty> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::vector<Shader::Definition> BuiltIns() {
    const unsigned lit = S::kLit | S::kMainTexture;
    // Entries follow the field order of Definition, and their own order becomes each shader's
    // index. The blended ones leave depth writing off, so they don't hide what is drawn behind
    // them later, and use queue 3000, above the 2500 where back-to-front drawing begins.
    return {
        {"Standard", S::Program::Surface, lit | S::kSpecular, S::Blend::Opaque, S::Cull::Back, true, S::kGeometry,
         With(Textured(), {Prop("_Glossiness", T::Float, Vec4(0.5f))})},
        {"Diffuse", S::Program::Surface, lit, S::Blend::Opaque, S::Cull::Back, true, S::kGeometry, Textured()},
        {"Unlit/Color", S::Program::Surface, 0, S::Blend::Opaque, S::Cull::Back, true, S::kGeometry, {Prop("_Color", T::Color, Vec4(1))}},
        {"Unlit/Texture", S::Program::Surface, S::kMainTexture, S::Blend::Opaque, S::Cull::Back, true, S::kGeometry, Textured()},
        {"Transparent/Diffuse", S::Program::Surface, lit, S::Blend::AlphaBlend, S::Cull::Back, false, S::kTransparent, Textured()},
        {"Particles/Alpha Blended", S::Program::Surface, S::kMainTexture, S::Blend::AlphaBlend, S::Cull::Off, false, S::kTransparent, Textured()},
        {"Particles/Additive", S::Program::Surface, S::kMainTexture, S::Blend::Additive, S::Cull::Off, false, S::kTransparent, Textured()},
        {"Unlit/Text", S::Program::Surface, S::kMainTexture, S::Blend::AlphaBlend, S::Cull::Off, false, S::kTransparent, Textured()},
        {"FX/MirrorReflection", S::Program::Surface, lit | S::kMirror, S::Blend::Opaque, S::Cull::Back, true, S::kGeometry,
         With(Textured(), {Prop("_ReflectionTex", T::Texture, Vec4(0)), Prop("_Reflectivity", T::Float, Vec4(0.5f))})},
        {"Skybox/Procedural", S::Program::Skybox, 0, S::Blend::Opaque, S::Cull::Off, false, S::kBackground,
         {Prop("_TopColor", T::Color, Vec4(0.25f, 0.5f, 0.9f, 1)), Prop("_HorizonColor", T::Color, Vec4(0.75f, 0.85f, 0.95f, 1)),
          Prop("_GroundColor", T::Color, Vec4(0.36f, 0.34f, 0.31f, 1)), Prop("_SunColor", T::Color, Vec4(1, 0.95f, 0.8f, 1)),
          Prop("_SunSize", T::Float, Vec4(2.5f)), Prop("_SunDirection", T::Vector, Vec4(0.3f, 0.6f, 0.74f, 0)), Prop("_Stars", T::Float, Vec4(0))}},
    };
}

struct Library {
    std::vector<std::unique_ptr<Shader>> owned;
    // Points at the heap objects, not at elements of owned, so growth of that vector doesn't
    // disturb it. It exists so that All can hand out a span of const pointers.
    std::vector<const Shader*> all;
    Library() {
        for (Shader::Definition& d : BuiltIns()) {
            // The size is read before the push, so the first shader gets index 0 and each index
            // matches its position in both vectors.
            owned.push_back(std::make_unique<Shader>(std::move(d), static_cast<int>(owned.size())));
            all.push_back(owned.back().get());
        }
    }
};

Library& Lib() {
    // Lives for the whole run: materials hold plain pointers to shaders.
    static auto* library = new Library;
    return *library;
}

}  // namespace

Shader::Shader(Definition d, int index)
    : name_(std::move(d.name)), index_(index), queue_(d.queue), program_(d.program), blend_(d.blend), cull_(d.cull), zWrite_(d.zWrite),
      features_(d.features), properties_(std::move(d.properties)) {}

// Compares whole names exactly, case included, walking the table from the start.
const Shader* Shader::Find(std::string_view name) {
    for (const Shader* s : Lib().all)
        if (s->name() == name) return s;
    return nullptr;
}

std::span<const Shader* const> Shader::All() { return Lib().all; }

int Shader::PropertyToID(std::string_view name) {
    PropertyNames& n = Names();
    if (auto it = n.ids.find(name); it != n.ids.end()) return it->second;
    // The number is the position the name is about to take in names, which is what PropertyName
    // relies on: the first name registered gets 0. Names are never removed, so numbers stay valid,
    // and merely asking for an unknown name registers it.
    const int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    const PropertyNames& n = Names();
    // An id out of range, negative ones included, gives the empty string. The reference into the
    // vector holds only until another new name is registered, since growth may move the strings.
    return id >= 0 && static_cast<std::size_t>(id) < n.names.size() ? n.names[static_cast<std::size_t>(id)] : none;
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (const ShaderProperty& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace engine
