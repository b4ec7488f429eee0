// Building objects from scene and prefab documents (declared in scene_file.h).
//
// Two passes over the document: the first creates every object and component (so that
// references may point forward), the second reads the components' fields.

#include <algorithm>
#include <array>
#include <map>

#include "engine/content/component_registry.h"
#include "engine/content/field_reader.h"
#include "engine/content/json_position.h"
#include "engine/content/json_values.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"

namespace engine {
namespace {

using nlohmann::json;

// Create checks members against this list and prints it in its error, so a new object member must
// be added here as well as read in Create, or documents using it are refused.
constexpr std::array<std::string_view, 9> kObjectKeys{"name", "id", "prefab", "tag", "layer", "active", "transform", "components", "children"};
// Used for error text only: ReadTransform tests the member names itself, so a new one needs a
// change in both places.
constexpr std::array<std::string_view, 3> kTransformKeys{"position", "rotation", "scale"};
// The members that CreateComponents reads itself. They share one JSON object with the component's
// own fields, so ReadAllFields passes this list on to ReadFields.
constexpr std::array<std::string_view, 2> kComponentKeys{"type", "enabled"};

// The separator is added only once out holds something, so kTransformKeys gives "position,
// rotation, scale" and an empty list would give an empty text.
template <std::size_t N>
std::string JoinNames(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Serves one document: CheckTopLevel first, then Create for each root object, then ReadAllFields
// once. Create fills ids_ and pending_, and ReadAllFields uses both, with this object as the
// resolver for the references it meets. The first error ends the load; undoing what was already
// built is left to BuildScene and BuildPrefab.
class Builder final : public ReferenceResolver {
public:
    Builder(const JsonDocument& doc, Scene& scene, const ProjectSettings& settings) : doc_(doc), scene_(scene), settings_(settings) {}

    // The members of the top level must be exactly these.
    std::optional<LoadError> CheckTopLevel(std::string_view required) {
        // The empty pointer stands for the whole document, as JSON Pointer defines it.
        if (!doc_.root.is_object()) return doc_.ErrorAt("", "expected an object { \"" + std::string(required) + "\": ... } at the top");
        // Unknown members are looked for before the missing one, so a misspelt "object" is
        // reported at its own position and not as a missing "objects".
        for (auto it = doc_.root.begin(); it != doc_.root.end(); ++it)
            if (it.key() != required)
                return doc_.ErrorAt("/" + EscapePointerToken(it.key()), "unknown member '" + it.key() + "' at the top; only \"" + std::string(required) + "\" belongs there");
        if (!doc_.root.contains(required)) return doc_.ErrorAt("", "the member \"" + std::string(required) + "\" is missing at the top");
        return std::nullopt;
    }

    // Builds one object and, by recursion, everything under it. The object is made before its
    // members are checked, so an error can leave a partly built tree behind; out is set as soon as
    // the object exists so that the caller can remove that tree.
    std::optional<LoadError> Create(const json& entry, const std::string& pointer, Transform* parent, GameObject*& out) {
        if (!entry.is_object()) return doc_.ErrorAt(pointer, "expected an object {...}, got " + DescribeJson(entry));
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
                return doc_.ErrorAt(pointer + "/" + EscapePointerToken(it.key()),
                                    "object " + Describe(entry) + ": unknown member '" + it.key() + "'; an object has " + JoinNames(kObjectKeys));
        // Text leaves this default in place when the entry has no "name".
        std::string name = "GameObject";
        if (auto e = Text(entry, pointer, "name", name)) return e;
        const std::string what = "object '" + name + "'";

        GameObject* go = nullptr;
        if (auto it = entry.find("prefab"); it != entry.end()) {
            const std::string at = pointer + "/prefab";
            if (!it->is_string()) return doc_.ErrorAt(at, what + ": \"prefab\" must be a template path, got " + DescribeJson(*it));
            Result<GameObject*> t = Resources::LoadPrefab(it->get<std::string>());
            if (!t) return doc_.ErrorAt(at, what + ": template '" + it->get<std::string>() + "' did not load: " + t.error->ToString());
            // The template itself stays untouched: the entry's remaining members are applied to
            // this copy, on top of what it brings along.
            go = &scene_.Instantiate(*t.value, parent);
            // An entry without a name keeps the template's: with a template called "Crate",
            // {"prefab": ...} gives "Crate", and adding "name": "Box" gives "Box".
            go->name = entry.contains("name") ? name : t.value->name;
        } else {
            go = &scene_.CreateGameObject(name, parent);
        }
        // Must come before the checks below, since BuildPrefab destroys the object through this
        // pointer when one of them fails.
        out = go;

        if (auto it = entry.find("id"); it != entry.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) return doc_.ErrorAt(pointer + "/id", what + ": \"id\" must be a non-empty text");
            // emplace does not replace an existing key and reports false for it. The map covers
            // the whole document, so two objects in different branches cannot share an id either.
            if (!ids_.emplace(it->get<std::string>(), go).second)
                return doc_.ErrorAt(pointer + "/id", what + ": the id '" + it->get<std::string>() + "' is already used by another object in this file");
        }
        if (auto it = entry.find("tag"); it != entry.end()) {
            // The type test comes first because get<std::string> throws on a value that is not a
            // text.
            if (!it->is_string() || !settings_.HasTag(it->get<std::string>()))
                return doc_.ErrorAt(pointer + "/tag", what + ": unknown tag " + DescribeJson(*it) + "; the project's tags are " + Join(settings_.tags));
            go->tag = it->get<std::string>();
        }
        if (auto it = entry.find("layer"); it != entry.end()) {
            // Layers are given by name only. A number such as 3 becomes -1 here and is reported as
            // unknown, like a name the settings do not have.
            const int layer = it->is_string() ? settings_.NameToLayer(it->get<std::string>()) : -1;
            if (layer < 0) return doc_.ErrorAt(pointer + "/layer", what + ": unknown layer " + DescribeJson(*it) + "; the project's layers are " + LayerNames());
            go->SetLayer(layer);
        }
        if (auto it = entry.find("active"); it != entry.end()) {
            if (!it->is_boolean()) return doc_.ErrorAt(pointer + "/active", what + ": \"active\" must be true or false, got " + DescribeJson(*it));
            go->SetActive(it->get<bool>());
        }
        if (auto it = entry.find("transform"); it != entry.end())
            if (auto e = ReadTransform(*it, pointer + "/transform", what, go->transform())) return e;
        // These components are added to the ones a template copy already has. Only those listed
        // here enter pending_, so the second pass leaves the copied ones alone.
        if (auto it = entry.find("components"); it != entry.end())
            if (auto e = CreateComponents(*it, pointer + "/components", name, *go)) return e;
        if (auto it = entry.find("children"); it != entry.end()) {
            if (!it->is_array()) return doc_.ErrorAt(pointer + "/children", what + ": \"children\" must be a list of objects");
            for (std::size_t i = 0; i < it->size(); ++i) {
                GameObject* child = nullptr;
                // The index extends the pointer, so the third child of the first object is
                // reported at "/objects/0/children/2". Children become part of the tree under go,
                // next to those copied from a template.
                if (auto e = Create((*it)[i], pointer + "/children/" + std::to_string(i), &go->transform(), child)) return e;
            }
        }
        return std::nullopt;
    }

    // Second pass: the fields of every component created, in file order.
    std::optional<LoadError> ReadAllFields() {
        // pending_ is in creation order: an object's components come before those of its children.
        // By now every object and id exists, so a field of the first object may refer to the last
        // one.
        for (const Pending& p : pending_) {
            Component* c = p.component;
            std::optional<FieldError> e = ReadFields(*p.entry, p.pointer, p.context, [c](FieldVisitor& v) { c->Reflect(v); }, *this, kComponentKeys);
            // The pointer is used as it comes, without the component's own prefix, because
            // ReadFields was already given p.pointer to build on.
            if (e) return doc_.ErrorAt(e->pointer, e->message);
        }
        return std::nullopt;
    }

    // Returns an empty text on success and the problem otherwise. Success does not imply an
    // object: a JSON null is a valid reference to nothing and leaves target null.
    std::string Resolve(const json& value, Object*& target) override {
        target = nullptr;
        if (value.is_null()) return {};
        if (value.is_string()) {
            target = FindPath(value.get<std::string>());
            if (target == nullptr) return "no object at the path '" + value.get<std::string>() + "' in this file (names from a root object, separated by '/')";
            return {};
        }
        // Exactly one member is required, so {"id": "a", "prefab": "b"} falls through to the
        // general error at the end, as does an "id" that is not a text.
        if (value.is_object() && value.size() == 1) {
            if (auto it = value.find("id"); it != value.end() && it->is_string()) {
                auto found = ids_.find(it->get<std::string>());
                // The handle is tested as well as the lookup, so an id whose object no longer
                // exists is reported and not resolved to null.
                if (found == ids_.end() || !found->second) return "no object in this file has the id '" + it->get<std::string>() + "'";
                target = found->second.Get();
                return {};
            }
            if (auto it = value.find("prefab"); it != value.end() && it->is_string()) {
                Result<GameObject*> t = Resources::LoadPrefab(it->get<std::string>());
                if (!t) return "template '" + it->get<std::string>() + "' did not load: " + t.error->ToString();
                // The reference is to the loaded template itself, while a "prefab" member on an
                // object entry makes a copy in the scene.
                target = t.value;
                return {};
            }
        }
        return "expected a reference: null, \"Root/Child\", {\"id\": \"...\"} or {\"prefab\": \"...\"}, got " + DescribeJson(value);
    }

private:
    // What the second pass needs to read one component. entry points into the document, so the
    // document must stay alive and unchanged until ReadAllFields is done; pointer and context are
    // there for error messages.
    struct Pending {
        Component* component;
        const json* entry;
        std::string pointer;
        std::string context;
    };

    // Called before "name" has been checked, so it must cope with a missing name or one that is
    // not a text.
    static std::string Describe(const json& entry) {
        auto it = entry.find("name");
        return it != entry.end() && it->is_string() ? "'" + it->get<std::string>() + "'" : "without a name";
    }

    // An absent key is not an error: out keeps the caller's value.
    std::optional<LoadError> Text(const json& entry, const std::string& pointer, const char* key, std::string& out) const {
        auto it = entry.find(key);
        if (it == entry.end()) return std::nullopt;
        if (!it->is_string()) return doc_.ErrorAt(pointer + "/" + key, "\"" + std::string(key) + "\" must be a text, got " + DescribeJson(*it));
        out = it->get<std::string>();
        return std::nullopt;
    }

    std::string LayerNames() const {
        std::vector<std::string> names;
        // Layers without a name are skipped, because a document could not refer to them.
        for (const std::string& l : settings_.layers)
            if (!l.empty()) names.push_back("\"" + l + "\"");
        return Join(names);
    }

    // Every member is optional, and one that is absent leaves the current value, which for a
    // template copy is the template's. Values are local, relative to the parent.
    std::optional<LoadError> ReadTransform(const json& t, const std::string& pointer, const std::string& what, Transform& transform) const {
        if (!t.is_object()) return doc_.ErrorAt(pointer, what + ": \"transform\" must be an object with " + JoinNames(kTransformKeys));
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string at = pointer + "/" + EscapePointerToken(it.key());
            std::string problem;
            if (it.key() == "position" || it.key() == "scale") {
                Vec3 v{};
                problem = ReadJsonValue(*it, v);
                // The setter runs only after a clean read, so a malformed vector does not reach
                // the transform.
                if (problem.empty()) {
                    if (it.key() == "position") transform.SetLocalPosition(v);
                    else transform.SetLocalScale(v);
                }
            } else if (it.key() == "rotation") {
                Quat q = kQuatIdentity;
                problem = ReadJsonValue(*it, q);
                if (problem.empty()) transform.SetLocalRotation(q);
            } else {
                return doc_.ErrorAt(at, what + ": unknown transform member '" + it.key() + "'; a transform has " + JoinNames(kTransformKeys));
            }
            if (!problem.empty()) return doc_.ErrorAt(at, what + ", transform " + it.key() + ": " + problem);
        }
        return std::nullopt;
    }

    // Creates and attaches the components but does not read their fields, as those may refer to
    // objects that come later in the document.
    std::optional<LoadError> CreateComponents(const json& list, const std::string& pointer, const std::string& objectName, GameObject& go) {
        const std::string what = "object '" + objectName + "'";
        if (!list.is_array()) return doc_.ErrorAt(pointer, what + ": \"components\" must be a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& entry = list[i];
            const std::string at = pointer + "/" + std::to_string(i);
            if (!entry.is_object()) return doc_.ErrorAt(at, what + ": a component is an object {\"type\": ...}, got " + DescribeJson(entry));
            auto type = entry.find("type");
            if (type == entry.end() || !type->is_string()) return doc_.ErrorAt(at, what + ": a component needs \"type\", the name of its type");
            const std::string typeName = type->get<std::string>();
            // Each object already has its Transform, which ReadTransform fills.
            if (typeName == Transform::kTypeName)
                return doc_.ErrorAt(at + "/type", what + ": the Transform is set through the object's \"transform\" member, not as a component");
            std::unique_ptr<Component> c = ComponentRegistry::Create(typeName);
            if (!c)
                return doc_.ErrorAt(at + "/type", what + ": unknown component type '" + typeName +
                                                      "'; no type of that name is registered (ComponentRegistry::Register at start-up)");
            if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
                if (!enabled->is_boolean()) return doc_.ErrorAt(at + "/enabled", what + ", " + typeName + ": \"enabled\" must be true or false");
                // Done before the component is attached, so it joins the object with its final
                // enabled state.
                c->SetEnabled(enabled->get<bool>());
            }
            Component& added = go.AddComponent(std::move(c));
            // The object owns the component now and pending_ only borrows it, so nothing may
            // remove it before the second pass. entry is a reference into the list, so its address
            // outlives this loop.
            pending_.push_back({&added, &entry, at, typeName + " on '" + objectName + "'"});
        }
        return std::nullopt;
    }

    // "Root/Child/...": the first root of that name under which the rest exists;
    // inactive objects count.
    GameObject* FindPath(std::string_view path) const {
        // For "Root/Child/Hand" slash is 4, rootName is "Root" and Find gets "Child/Hand". Without
        // a slash, substr takes the whole text as the root's name.
        const std::size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (GameObject* root : scene_.RootObjects()) {
            if (root->name != rootName) continue;
            if (slash == std::string_view::npos) return root;
            // When the rest is not found the loop goes on, so with two roots called "Root" the
            // second is still tried.
            if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    // Held by reference: document, scene and settings must all outlive the builder.
    const JsonDocument& doc_;
    Scene& scene_;
    const ProjectSettings& settings_;
    std::map<std::string, Handle<GameObject>> ids_;
    std::vector<Pending> pending_;
};

}  // namespace

// The scene is owned here until it is returned, so every early return on an error also frees the
// objects built so far.
Result<std::unique_ptr<Scene>> BuildScene(const JsonDocument& doc, std::string name, int buildIndex, const ProjectSettings& settings) {
    auto scene = std::make_unique<Scene>(std::move(name), buildIndex);
    Builder builder(doc, *scene, settings);
    if (auto e = builder.CheckTopLevel("objects")) return *e;
    // Relies on CheckTopLevel: operator[] on a const json must not be used with a missing key.
    const json& objects = doc.root["objects"];
    if (!objects.is_array()) return doc.ErrorAt("/objects", "\"objects\" must be a list of objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        GameObject* go = nullptr;
        if (auto e = builder.Create(objects[i], "/objects/" + std::to_string(i), nullptr, go)) return *e;
    }
    // Only after the loop over all roots, or a reference to a later root would not be found.
    if (auto e = builder.ReadAllFields()) return *e;
    return scene;
}

// The parsed document lives until BuildScene returns, which is as long as the builder's pointers
// into it are used.
Result<std::unique_ptr<Scene>> LoadSceneFile(const std::filesystem::path& file, std::string name, int buildIndex, const ProjectSettings& settings) {
    Result<JsonDocument> doc = ReadJsonFile(file);
    if (!doc) return *doc.error;
    return BuildScene(doc.value, std::move(name), buildIndex, settings);
}

// Builds into a scene the caller owns, so unlike BuildScene it has to clean up after a failure
// itself. The returned object belongs to that scene.
Result<GameObject*> BuildPrefab(const JsonDocument& doc, Scene& scene, const ProjectSettings& settings) {
    Builder builder(doc, scene, settings);
    if (auto e = builder.CheckTopLevel("root")) return *e;
    GameObject* root = nullptr;
    std::optional<LoadError> e = builder.Create(doc.root["root"], "/root", nullptr, root);
    if (!e) e = builder.ReadAllFields();
    if (e) {
        // root is still null when Create failed before making the object, for example on an
        // unknown member; then there is nothing to remove.
        if (root != nullptr) scene.DestroyImmediate(*root);
        return *e;
    }
    return root;
}

}  // namespace engine
