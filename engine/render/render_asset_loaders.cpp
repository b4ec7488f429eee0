/*
 * Turns the asset paths that content names into objects, with one loader per asset type, each
 * returning a shared_ptr<void> or a LoadError. Textures and most materials come from files, while
 * shaders, meshes and two skies are built in. A material file is parsed into a JsonDocument, its
 * shader is resolved first, and its members are then applied to a new Material until the first
 * error. Textures inside a material go back through Assets::Load, so the texture loader has to be
 * registered by the time such a material is read.
 */
#include "engine/render/render_asset_loaders.h"

#include <functional>
#include <string>

#include "engine/content/assets.h"
#include "engine/content/json_document.h"
#include "engine/content/json_position.h"
#include "engine/content/json_values.h"
#include "engine/content/resources.h"
#include "engine/render/material.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/procedural_sky.h"
#include "engine/render/texture2d.h"

namespace engine {
namespace {

using nlohmann::json;

std::string ShaderNames() {
    std::string out;
    for (const Shader* s : Shader::All()) out += (out.empty() ? "" : ", ") + ("\"" + s->name() + "\"");
    return out;
}

// Lists only properties of the given type, so an error under "floats" suggests names that would be
// accepted there.
std::string PropertyNames(const Shader& shader, ShaderPropertyType type) {
    std::string out;
    for (const ShaderProperty& p : shader.properties())
        if (p.type == type) out += (out.empty() ? "" : ", ") + p.name;
    return out.empty() ? "none" : out;
}

// The cast back from void is valid because the loader registered for this type stores a Texture2D
// in the pointer.
Result<std::shared_ptr<Texture2D>> LoadTexture(const std::string& path) {
    Result<std::shared_ptr<void>> r = Assets::Load(Texture2D::kAssetType, path);
    if (!r) return *r.error;
    return std::static_pointer_cast<Texture2D>(r.value);
}

// Reads one document into one material. It keeps a reference to the document, which must outlive
// it, and the error_ member both records the first failure and stops the loops.
class MaterialReader {
public:
    explicit MaterialReader(const JsonDocument& doc) : doc_(doc) {}

    Result<std::shared_ptr<void>> Read(const std::string& name) {
        const json& root = doc_.root;
        if (!root.is_object()) return doc_.ErrorAt("", "a material file holds one object {\"shader\": ...}, not " + DescribeJson(root));
        // Looked up ahead of the other members, wherever it stands in the file, because property
        // names and types can only be checked against a known shader.
        const auto shaderIt = root.find("shader");
        if (shaderIt == root.end() || !shaderIt->is_string())
            return doc_.ErrorAt("", "a material needs \"shader\" naming one of " + ShaderNames());
        const Shader* shader = Shader::Find(shaderIt->get<std::string>());
        if (shader == nullptr)
            return doc_.ErrorAt("/shader", "unknown shader \"" + shaderIt->get<std::string>() + "\"; the shaders are " + ShaderNames());
        material_ = std::make_shared<Material>(shader);
        material_->name = name;
        // nlohmann::json walks keys in sorted order, not file order, so "colors" is applied after
        // "color" and a "_Color" given there wins. On an error the half-filled material is not
        // returned.
        for (auto it = root.begin(); it != root.end() && !error_; ++it) Member(it.key(), it.value());
        if (error_) return *error_;
        return std::shared_ptr<void>(material_);
    }

private:
    void Fail(std::string pointer, std::string message) {
        if (!error_) error_ = doc_.ErrorAt(std::move(pointer), std::move(message));
    }

    // An empty string from ReadJsonValue means success. Any other text is recorded as the error at
    // this pointer, and the false result makes callers skip the setter.
    template <class T>
    bool Value(const std::string& pointer, const json& j, T& out) {
        const std::string problem = ReadJsonValue(j, out);
        if (!problem.empty()) Fail(pointer, problem);
        return problem.empty();
    }

    void Member(const std::string& key, const json& j) {
        // A key may itself contain a slash, which unescaped would read as a further level of the
        // JSON pointer.
        const std::string at = "/" + EscapePointerToken(key);
        if (key == "shader") return;
        if (key == "color") {
            Color c;
            if (Value(at, j, c)) material_->SetColor(c);
        } else if (key == "mainTexture") {
            // Null means that Texture has already recorded the error, so there is nothing more to
            // report here.
            if (auto t = Texture(at, j)) material_->SetMainTexture(t);
        } else if (key == "mainTextureScale" || key == "mainTextureOffset") {
            Vec2 v;
            if (!Value(at, j, v)) return;
            if (key == "mainTextureScale") material_->SetMainTextureScale(v);
            else material_->SetMainTextureOffset(v);
        } else if (key == "renderQueue") {
            // The type test comes first because get throws on a non-number. The range is checked
            // in 64 bits, so 4294967296 is refused instead of being narrowed to int.
            if (!j.is_number_integer() || j.get<int64_t>() < 0 || j.get<int64_t>() > 5000)
                return Fail(at, "renderQueue is a whole number 0..5000 (2000 opaque, 3000 blended), got " + DescribeJson(j));
            material_->SetRenderQueue(j.get<int>());
        } else if (key == "floats") {
            Properties(at, j, ShaderPropertyType::Float, [&](const std::string& p, int id, const json& v) {
                // Whole numbers pass too, so 1 is read as 1.0; a quoted "1" is an error.
                if (!v.is_number()) return Fail(p, "expected a number, got " + DescribeJson(v));
                material_->SetFloat(id, v.get<float>());
            });
        } else if (key == "colors") {
            Properties(at, j, ShaderPropertyType::Color, [&](const std::string& p, int id, const json& v) {
                Color c;
                if (Value(p, v, c)) material_->SetColor(id, c);
            });
        } else if (key == "vectors") {
            Properties(at, j, ShaderPropertyType::Vector, [&](const std::string& p, int id, const json& v) {
                Vec4 value;
                if (Value(p, v, value)) material_->SetVector(id, value);
            });
        } else if (key == "textures") {
            Properties(at, j, ShaderPropertyType::Texture, [&](const std::string& p, int id, const json& v) {
                if (auto t = Texture(p, v)) material_->SetTexture(id, t);
            });
        } else {
            Fail(at, "unknown member \"" + key +
                         "\"; a material has shader, color, mainTexture, mainTextureScale, mainTextureOffset, renderQueue, floats, colors, "
                         "vectors and textures");
        }
    }

    std::shared_ptr<Texture2D> Texture(const std::string& at, const json& j) {
        if (!j.is_string()) {
            Fail(at, "expected the path of a texture file, got " + DescribeJson(j));
            return nullptr;
        }
        Result<std::shared_ptr<Texture2D>> t = LoadTexture(j.get<std::string>());
        if (!t) {
            // The error points at the reference in the material file and carries the texture's own
            // error as text, so both places can be found.
            Fail(at, "texture \"" + j.get<std::string>() + "\" did not load: " + t.error->ToString());
            return nullptr;
        }
        return t.value;
    }

    // Checks each name against the shader before calling set, which then deals only with the
    // value. The callbacks capture by reference, which holds because they run before this returns.
    void Properties(const std::string& at, const json& j, ShaderPropertyType type, const std::function<void(const std::string&, int, const json&)>& set) {
        if (!j.is_object()) return Fail(at, "expected an object of property names and values, got " + DescribeJson(j));
        const Shader& shader = material_->shader();
        for (auto it = j.begin(); it != j.end() && !error_; ++it) {
            const std::string p = at + "/" + EscapePointerToken(it.key());
            const ShaderProperty* prop = shader.FindProperty(Shader::PropertyToID(it.key()));
            // A property that exists with another type fails as well: a colour property listed
            // under "floats" is refused.
            if (prop == nullptr || prop->type != type)
                return Fail(p, "shader \"" + shader.name() + "\" has no such property \"" + it.key() + "\" here; it has " + PropertyNames(shader, type));
            set(p, prop->id, it.value());
        }
    }

    const JsonDocument& doc_;
    std::shared_ptr<Material> material_;
    std::optional<LoadError> error_;
};

Result<std::shared_ptr<void>> LoadMaterial(const std::string& path) {
    // The built-in names are tested before any path is resolved, so a file under the content root
    // with the same name is never read.
    if (path == "builtin/DaySky") return std::shared_ptr<void>(ProceduralSky::Day());
    if (path == "builtin/NightSky") return std::shared_ptr<void>(ProceduralSky::Night());
    std::filesystem::path file = Resources::PathOf(path);
    // "Materials/Road" becomes Road.json, but a name with a dot, such as "Materials/Road.v2",
    // counts as having an extension and is opened as it stands.
    if (!file.has_extension()) file += ".json";
    Result<JsonDocument> doc = ReadJsonFile(file);
    if (!doc) return *doc.error;
    // The material is named after the file without folder or extension: both "Materials/Road" and
    // "Materials/Road.json" give "Road".
    return MaterialReader(doc.value).Read(std::filesystem::path(path).stem().string());
}

Result<std::shared_ptr<void>> LoadMesh(const std::string& path) {
    if (path == "builtin/Cube") return std::shared_ptr<void>(MeshPrimitives::Cube());
    if (path == "builtin/Quad") return std::shared_ptr<void>(MeshPrimitives::Quad());
    if (path == "builtin/Plane") return std::shared_ptr<void>(MeshPrimitives::Plane());
    if (path == "builtin/Sphere") return std::shared_ptr<void>(MeshPrimitives::Sphere());
    return LoadError{path, 0, 0, "", "meshes come from code or are built in: builtin/Cube, builtin/Quad, builtin/Plane or builtin/Sphere"};
}

}  // namespace

void RegisterRenderAssetLoaders() {
    Assets::RegisterLoader(std::string(Texture2D::kAssetType), [](const std::string& path) -> Result<std::shared_ptr<void>> {
        Result<std::shared_ptr<Texture2D>> t = Texture2D::Load(Resources::PathOf(path));
        if (!t) return *t.error;
        return std::shared_ptr<void>(t.value);
    });
    Assets::RegisterLoader(std::string(Material::kAssetType), LoadMaterial);
    // The pointer returned on success is non-null with a use count of 0. Const is cast away only
    // to fit shared_ptr<void>, so code that casts it back should treat the shader as const.
    Assets::RegisterLoader(std::string(Shader::kAssetType), [](const std::string& path) -> Result<std::shared_ptr<void>> {
        const Shader* shader = Shader::Find(path);
        if (shader == nullptr) return LoadError{path, 0, 0, "", "unknown shader; the shaders are " + ShaderNames()};
        // Shaders live for the whole run: the pointer owns nothing.
        return std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<Shader*>(shader));
    });
    Assets::RegisterLoader(std::string(Mesh::kAssetType), LoadMesh);
}

}  // namespace engine
