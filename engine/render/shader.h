#pragma once
// Shader: how a material is drawn, found by name. The engine's shaders are built in:
//
//   "Standard"                lit (ambient + directional/point lights), with a highlight
//   "Diffuse"                 lit, matte
//   "Unlit/Color"             _Color only
//   "Unlit/Texture"           _MainTex × _Color, no lighting
//   "Transparent/Diffuse"     lit and blended; alpha from _Color.a × _MainTex.a
//   "Particles/Alpha Blended" unlit, blended, both faces (particles, skid marks)
//   "Particles/Additive"      unlit, added onto what is behind
//   "Unlit/Text"              the font atlas of a TextMesh
//   "FX/MirrorReflection"     lit, mixed with a mirror image in _ReflectionTex
//   "Skybox/Procedural"       a sky gradient with sun or moon and stars (see procedural_sky.h)
//
// Every surface shader multiplies its colour by the mesh's vertex colours (white when
// a mesh has none) and by the fog of RenderSettings. Queues of 2500 and above are drawn
// after the opaque ones, back to front. Shaders live for the whole run.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace engine {

enum class ShaderPropertyType { Color, Float, Vector, Texture, Matrix };

struct ShaderProperty {
    int id;  // Shader::PropertyToID(name)
    std::string name;
    ShaderPropertyType type;
    Vec4 defaultValue{0};  // colours and vectors; x for floats; textures: 1 = white, 0 = black
};

class Shader {
public:
    static constexpr std::string_view kAssetType = "Shader";

    enum RenderQueue { kBackground = 1000, kGeometry = 2000, kTransparentFrom = 2500, kTransparent = 3000, kOverlay = 4000 };
    enum class Program { Surface, Skybox };
    enum class Blend { Opaque, AlphaBlend, Additive };
    enum class Cull { Back, Off };
    // Feature bits of the surface program.
    enum Feature : unsigned {
        kLit = 1u << 0,
        kSpecular = 1u << 1,
        kMainTexture = 1u << 2,
        kMirror = 1u << 3,
    };

    // Null for an unknown name (callers report it in their own words).
    static const Shader* Find(std::string_view name);
    // Every built-in shader, in the order of the table above.
    static std::span<const Shader* const> All();
    // A small number for a property name; the same name always gives the same number.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    const std::string& name() const { return name_; }
    int index() const { return index_; }  // position in All()
    int renderQueue() const { return queue_; }
    Program program() const { return program_; }
    Blend blend() const { return blend_; }
    Cull cull() const { return cull_; }
    bool zWrite() const { return zWrite_; }
    unsigned features() const { return features_; }
    bool Has(Feature f) const { return (features_ & f) != 0; }

    std::span<const ShaderProperty> properties() const { return properties_; }
    const ShaderProperty* FindProperty(int id) const;
    bool HasProperty(std::string_view name) const { return FindProperty(PropertyToID(name)) != nullptr; }

    struct Definition {
        std::string name;
        Program program;
        unsigned features;
        Blend blend;
        Cull cull;
        bool zWrite;
        int queue;
        std::vector<ShaderProperty> properties;
    };
    Shader(Definition d, int index);

private:
    std::string name_;
    int index_;
    int queue_;
    Program program_;
    Blend blend_;
    Cull cull_;
    bool zWrite_;
    unsigned features_;
    std::vector<ShaderProperty> properties_;
};

}  // namespace engine
