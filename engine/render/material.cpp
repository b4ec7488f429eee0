/*
 * Keeps a material's property values in a small list searched by integer id. Setters go through
 * Slot, which creates the entry if needed and raises the version; getters go through Find and fall
 * back to a default when there is no entry. The named accessors for colour and main texture are
 * thin layers over the same id-based calls.
 */
#include "engine/render/material.h"

#include <cassert>

#include "engine/core/log.h"
#include "engine/render/resource_serial.h"

namespace engine {
namespace {
const int kColor = Shader::PropertyToID("_Color");
const int kMainTex = Shader::PropertyToID("_MainTex");
const int kMainTexST = Shader::PropertyToID("_MainTex_ST");
Color ToColor(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
}  // namespace

Material::Material(const Shader* shader) : shader_(shader), serial_(NextResourceSerial()) { assert(shader != nullptr); }

// The copy takes a new serial and its version starts again at 1, so it counts as a separate
// material. Textures are shared with the original, not duplicated.
Material::Material(const Material& other)
    : name(other.name), shader_(other.shader_), renderQueue_(other.renderQueue_), values_(other.values_), serial_(NextResourceSerial()) {}

void Material::SetShader(const Shader* shader) {
    if (shader == nullptr) {
        Log::Error("material '" + name + "': cannot set a missing shader; it keeps '" + shader_->name() + "'");
        return;
    }
    shader_ = shader;
    ++version_;
}

// The version rises on every call, even if the value written equals the old one. Use the returned
// reference at once: adding another entry may move the list.
Material::Value& Material::Slot(int id) {
    ++version_;
    for (Value& v : values_)
        if (v.id == id) return v;
    Value& v = values_.emplace_back();
    v.id = id;
    // Once an entry exists, GetVector no longer falls back to Default, so an entry made only for a
    // texture or matrix must already hold the default vector.
    v.vector = Default(id);
    return v;
}

const Material::Value* Material::Find(int id) const {
    for (const Value& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

Vec4 Material::Default(int id) const {
    const ShaderProperty* p = shader_->FindProperty(id);
    if (p != nullptr) return p->defaultValue;
    // For properties the shader does not declare: white for the colour, tiling 1 with offset 0 for
    // the main texture, zero otherwise.
    return id == kColor ? Vec4(1) : (id == kMainTexST ? Vec4(1, 1, 0, 0) : Vec4(0));
}

Color Material::color() const { return GetColor(kColor); }
void Material::SetColor(Color c) { SetColor(kColor, c); }
std::shared_ptr<Texture> Material::mainTexture() const { return GetTexture(kMainTex); }
void Material::SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTex, std::move(texture)); }
Vec2 Material::mainTextureScale() const { return Vec2(GetVector(kMainTexST)); }
Vec2 Material::mainTextureOffset() const {
    const Vec4 st = GetVector(kMainTexST);
    return {st.z, st.w};
}
void Material::SetMainTextureScale(Vec2 scale) {
    // Tiling and offset share one vector, so the other half is read first and written back: scale
    // (2, 2) over (1, 1, 0.5, 0) gives (2, 2, 0.5, 0).
    const Vec4 st = GetVector(kMainTexST);
    SetVector(kMainTexST, Vec4(scale, st.z, st.w));
}
void Material::SetMainTextureOffset(Vec2 offset) {
    const Vec4 st = GetVector(kMainTexST);
    SetVector(kMainTexST, Vec4(st.x, st.y, offset));
}

// A float lives in the x component, where GetFloat reads it.
void Material::SetFloat(int id, float value) { Slot(id).vector = Vec4(value, 0, 0, 0); }
void Material::SetColor(int id, Color c) { Slot(id).vector = Vec4(c.r, c.g, c.b, c.a); }
void Material::SetVector(int id, Vec4 value) { Slot(id).vector = value; }
void Material::SetTexture(int id, std::shared_ptr<Texture> value) { Slot(id).texture = std::move(value); }
void Material::SetMatrix(int id, const Mat4& value) { Slot(id).matrix = value; }

float Material::GetFloat(int id) const { return GetVector(id).x; }
Color Material::GetColor(int id) const { return ToColor(GetVector(id)); }
Vec4 Material::GetVector(int id) const {
    const Value* v = Find(id);
    return v != nullptr ? v->vector : Default(id);
}
std::shared_ptr<Texture> Material::GetTexture(int id) const {
    const Value* v = Find(id);
    return v != nullptr ? v->texture : nullptr;
}
Texture* Material::GetTextureRaw(int id) const {
    const Value* v = Find(id);
    return v != nullptr ? v->texture.get() : nullptr;
}
Mat4 Material::GetMatrix(int id) const {
    const Value* v = Find(id);
    return v != nullptr ? v->matrix : Mat4(1);
}

}  // namespace engine
