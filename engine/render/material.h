#pragma once
// Material: a shader and the values of its properties (colours, floats, vectors,
// textures, matrices) by name. Shared by every renderer that uses it; a renderer's
// material() makes the renderer a private copy first. Properties that a material does
// not set read as the shader's defaults.
//
// As a content asset (type "Material") it is a JSON file, see material_loader.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
public:
    static constexpr std::string_view kAssetType = "Material";

    // shader must not be null.
    explicit Material(const Shader* shader);
    // A copy with its own identity and the same values.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::string name;

    const Shader& shader() const { return *shader_; }
    // Keeps the property values; a null shader is refused with an error logged.
    void SetShader(const Shader* shader);

    // The shader's queue unless set; 2500 and above are drawn blended, back to front.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
    // -1 returns to the shader's queue.
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    // "_Color", "_MainTex" and its tiling and offset ("_MainTex_ST").
    Color color() const;
    void SetColor(Color c);
    std::shared_ptr<Texture> mainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture);
    Vec2 mainTextureScale() const;
    Vec2 mainTextureOffset() const;
    void SetMainTextureScale(Vec2 scale);
    void SetMainTextureOffset(Vec2 offset);

    // Whether the shader declares the property.
    bool HasProperty(std::string_view name) const { return shader_->HasProperty(name); }

    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    void SetVector(std::string_view name, Vec4 value) { SetVector(Shader::PropertyToID(name), value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) { SetTexture(Shader::PropertyToID(name), std::move(value)); }
    void SetMatrix(std::string_view name, const Mat4& value) { SetMatrix(Shader::PropertyToID(name), value); }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    Mat4 GetMatrix(std::string_view name) const { return GetMatrix(Shader::PropertyToID(name)); }

    void SetFloat(int id, float value);
    void SetColor(int id, Color value);
    void SetVector(int id, Vec4 value);
    void SetTexture(int id, std::shared_ptr<Texture> value);
    void SetMatrix(int id, const Mat4& value);
    float GetFloat(int id) const;
    Color GetColor(int id) const;
    Vec4 GetVector(int id) const;
    // An unset texture reads as null (the back end then samples the shader's default).
    std::shared_ptr<Texture> GetTexture(int id) const;
    Texture* GetTextureRaw(int id) const;
    Mat4 GetMatrix(int id) const;

    uint64_t serial() const { return serial_; }
    // Bumped by every change, so that back ends know when to send the values again.
    uint64_t version() const { return version_; }

private:
    struct Value {
        int id;
        Vec4 vector{0};
        Mat4 matrix{1};
        std::shared_ptr<Texture> texture;
    };
    Value& Slot(int id);
    const Value* Find(int id) const;
    Vec4 Default(int id) const;

    const Shader* shader_;
    int renderQueue_ = -1;
    std::vector<Value> values_;
    uint64_t serial_;
    uint64_t version_ = 1;
};

}  // namespace engine
