// Writing scenes and prefabs back to the file format (declared in scene_file.h).

#include <fstream>
#include <map>

#include "engine/content/field_writer.h"
#include "engine/content/json_values.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/lifecycle.h"

namespace engine {
namespace {

using nlohmann::json;

// Numbers each written object in preorder; a referenced object gets the id
// "<name>#<number>", written into its entry once every field is written.
class Writer final : public ReferenceNamer {
public:
    // The position in objects becomes the object's number. The vector is kept by reference and
    // must outlive the writer.
    Writer(const std::vector<GameObject*>& objects, const ProjectSettings& settings) : objects_(objects), settings_(settings) {
        for (std::size_t i = 0; i < objects.size(); ++i) index_.emplace(objects[i], i);
    }

    // Called while fields are being written, for each reference met. It marks the target as
    // referenced, so only objects something points to get an id. The saved set is tried first: a
    // template root that is itself being saved is named by id, not by path.
    std::string Name(GameObject& target, json& value) override {
        GameObject* go = &target;
        if (auto it = index_.find(go); it != index_.end()) {
            referenced_[it->second] = true;
            value = json{{"id", IdOf(it->second)}};
            return {};
        }
        if (std::optional<std::string> path = Resources::PrefabPathOf(*go)) {
            value = json{{"prefab", *path}};
            return {};
        }
        return "'" + go->name + "' is neither in what is being saved nor the root of a loaded template";
    }

    // The entry of every object, without children and ids.
    std::optional<LoadError> WriteEntries() {
        entries_.resize(objects_.size());
        // Both vectors need their full size before the first WriteEntry, since Name may mark an
        // object whose own entry is not written yet.
        referenced_.assign(objects_.size(), false);
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (auto e = WriteEntry(*objects_[i], entries_[i])) return e;
        return std::nullopt;
    }

    // Puts the finished entries together into a tree. WriteEntries must have succeeded first,
    // because a reference in the last object can still give the first one an id. Works once per
    // object, as the entry is moved out.
    json Assemble(GameObject& go) {
        // at throws for an object that was not collected, so the list given to the constructor
        // must hold every descendant, inactive ones included.
        const std::size_t i = index_.at(&go);
        json entry = std::move(entries_[i]);
        if (referenced_[i]) entry["id"] = IdOf(i);
        if (go.transform().childCount() > 0) {
            json children = json::array();
            for (Transform* child : go.transform().children()) children.push_back(Assemble(child->gameObject()));
            entry["children"] = std::move(children);
        }
        return entry;
    }

private:
    // The number keeps ids apart when names repeat: two objects called "Door" at 2 and 5 become
    // "Door#2" and "Door#5".
    std::string IdOf(std::size_t i) const { return objects_[i]->name + "#" + std::to_string(i); }

    // Writes only what differs from the defaults the reader starts from, apart from the name. A
    // template copy is written out in full, with no "prefab" member.
    std::optional<LoadError> WriteEntry(GameObject& go, json& entry) {
        const std::string what = "object '" + go.name + "'";
        entry = json::object();
        entry["name"] = go.name;
        if (go.tag != "Untagged") entry["tag"] = go.tag;
        if (go.layer() != 0) {
            const std::string_view layer = settings_.LayerToName(go.layer());
            // The format stores layers by name, so a layer without one could not be read back and
            // the save fails.
            if (layer.empty()) return LoadError{"", 0, 0, "", what + ": layer " + std::to_string(go.layer()) + " has no name in the project settings"};
            entry["layer"] = std::string(layer);
        }
        if (!go.activeSelf()) entry["active"] = false;
        const Transform& t = go.transform();
        json transform = json::object();
        if (t.localPosition() != Vec3(0, 0, 0)) transform["position"] = WriteJsonValue(t.localPosition());
        if (t.localRotation() != kQuatIdentity) transform["rotation"] = WriteJsonValue(t.localRotation());
        if (t.localScale() != Vec3(1, 1, 1)) transform["scale"] = WriteJsonValue(t.localScale());
        if (!transform.empty()) entry["transform"] = std::move(transform);
        json components = json::array();
        for (const auto& owned : go.components()) {
            Component* c = owned.get();
            // The Transform is in the component list too, but was written above; the reader
            // refuses it as a component.
            if (c == &go.transform()) continue;
            json fields = json::object();
            // Passing this object as the namer is what routes references to Name. A reference that
            // cannot be named fails the whole save.
            if (std::string problem = WriteFields(fields, [c](FieldVisitor& v) { c->Reflect(v); }, *this); !problem.empty())
                return LoadError{"", 0, 0, "", what + ", " + std::string(c->TypeName()) + ": " + problem};
            json component = {{"type", std::string(c->TypeName())}};
            if (!c->enabled()) component["enabled"] = false;
            // The fields go next to "type" and "enabled" in one object, the flat form the reader
            // expects.
            for (auto it = fields.begin(); it != fields.end(); ++it) component[it.key()] = std::move(it.value());
            components.push_back(std::move(component));
        }
        if (!components.empty()) entry["components"] = std::move(components);
        return std::nullopt;
    }

    const std::vector<GameObject*>& objects_;
    const ProjectSettings& settings_;
    std::map<const GameObject*, std::size_t> index_;
    std::vector<json> entries_;
    std::vector<bool> referenced_;
};

}  // namespace

Result<json> SceneToJson(const Scene& scene, const ProjectSettings& settings) {
    std::vector<GameObject*> objects;
    // Inactive objects must be included: Assemble walks all children and looks each one up.
    scene.CollectObjects(objects, /*includeInactive=*/true);
    Writer writer(objects, settings);
    if (auto e = writer.WriteEntries()) return *e;
    json list = json::array();
    for (GameObject* root : scene.RootObjects()) list.push_back(writer.Assemble(*root));
    return json{{"objects", std::move(list)}};
}

Result<json> PrefabToJson(const GameObject& root, const ProjectSettings& settings) {
    std::vector<GameObject*> objects;
    // Only this hierarchy is numbered, so a reference from it to another scene object is an error
    // unless that object is the root of a loaded template.
    Lifecycle::CollectHierarchy(const_cast<GameObject&>(root), objects);
    Writer writer(objects, settings);
    if (auto e = writer.WriteEntries()) return *e;
    return json{{"root", writer.Assemble(const_cast<GameObject&>(root))}};
}

Result<> SaveJsonFile(const json& document, const std::filesystem::path& file) {
    std::error_code ec;
    // A bare file name has no parent folder to make; ec then stays clear and the test below
    // passes.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return LoadError{file.string(), 0, 0, "", "cannot make the folder: " + ec.message()};
    // Binary mode keeps '\n' as it is on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return LoadError{file.string(), 0, 0, "", "cannot open the file for writing"};
    out << document.dump(2) << '\n';
    // Output is buffered, so a failed write may only show once it is flushed; the test must come
    // after this.
    out.flush();
    if (!out) return LoadError{file.string(), 0, 0, "", "writing the file failed"};
    return {};
}

}  // namespace engine
