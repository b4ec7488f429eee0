/*
 * Runs a reflect callback with a visitor that stores each visited field as a member of a JSON
 * object. Nested structs and list elements get their own writer over a part of the output, all
 * sharing one problem string. The first problem is kept and ends any list loop, but other fields
 * may still be written, so the output is complete only when the returned string is empty.
 */
#include "engine/content/field_writer.h"

#include "engine/content/json_values.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

using nlohmann::json;

// Writes into an object by field name, or, for a list element, into one value.
class Writer final : public FieldVisitor {
public:
    Writer(json& out, ReferenceNamer& refs, std::string& problem, std::string label, bool element)
        : out_(out), refs_(refs), problem_(problem), label_(std::move(label)), element_(element) {}

    void Visit(std::string_view name, bool& v) override { Slot(name) = v; }
    void Visit(std::string_view name, int& v) override { Slot(name) = v; }
    void Visit(std::string_view name, float& v) override { Slot(name) = v; }
    void Visit(std::string_view name, double& v) override { Slot(name) = v; }
    void Visit(std::string_view name, std::string& v) override { Slot(name) = v; }
    void Visit(std::string_view name, Vec2& v) override { Slot(name) = WriteJsonValue(v); }
    void Visit(std::string_view name, Vec3& v) override { Slot(name) = WriteJsonValue(v); }
    void Visit(std::string_view name, Vec4& v) override { Slot(name) = WriteJsonValue(v); }
    void Visit(std::string_view name, Quat& v) override { Slot(name) = WriteJsonValue(v); }
    void Visit(std::string_view name, Color& v) override { Slot(name) = WriteJsonValue(v); }

    void Visit(std::string_view name, EnumField f) override {
        // Checked before the value is used as an index into the names, since an enum field can
        // hold a number that no name stands for.
        if (f.value < 0 || static_cast<std::size_t>(f.value) >= f.names.size()) {
            Fail(name, "value " + std::to_string(f.value) + " has no name");
            return;
        }
        Slot(name) = std::string(f.names[static_cast<std::size_t>(f.value)]);
    }

    void Visit(std::string_view name, ReferenceField f) override {
        // Taking the slot first creates the member as null, which is how an empty reference is
        // written when the target is null.
        json& slot = Slot(name);
        Object* target = f.get(f.handle);
        if (target == nullptr) return;
        auto* go = dynamic_cast<GameObject*>(target);
        if (go == nullptr) go = &static_cast<Component*>(target)->gameObject();
        // A component is written as its object, and reading picks the object's first
        // component of the field's type: make sure that is this one.
        const bool readsBack = f.set(f.handle, go) && f.get(f.handle) == target;
        // The test above changed the field to whatever set picks for the object, so the original
        // target is put back before any return. Saving thus leaves the reference as it was.
        f.set(f.handle, target);
        if (!readsBack) return Fail(name, "refers to a component that is not the first of its type on '" + go->name + "', which a file cannot name");
        if (std::string problem = refs_.Name(*go, slot); !problem.empty()) Fail(name, problem);
    }

    void Visit(std::string_view name, AssetField f) override {
        json& slot = Slot(name);
        // With an empty path the slot stays as Slot gave it, which for a new member is null, the
        // reader's form for no asset.
        if (!f.path.empty()) slot = json{{"asset", f.path}};
    }

    void Visit(std::string_view name, ListField f) override {
        json& slot = Slot(name);
        // Set even when there are no elements: the reader accepts [] for a list but refuses null.
        // The same holds for {} in a struct.
        slot = json::array();
        const std::size_t n = f.size(f.list);
        for (std::size_t i = 0; i < n && problem_.empty(); ++i) {
            json element;
            Writer w(element, refs_, problem_, Label(name) + "[" + std::to_string(i) + "]", true);
            f.visitElement(f.list, i, w);
            slot.push_back(std::move(element));
        }
    }

    void Visit(std::string_view name, StructField f) override {
        json& slot = Slot(name);
        slot = json::object();
        Writer w(slot, refs_, problem_, Label(name), false);
        f.reflect(f.object, w);
    }

private:
    // Indexing a JSON object inserts a null member when the name is new and returns the existing
    // one otherwise, so writing a name twice keeps the last value.
    json& Slot(std::string_view name) {
        if (element_) return out_;
        return out_[std::string(name)];
    }
    std::string Label(std::string_view name) const {
        if (element_) return label_;
        return label_.empty() ? std::string(name) : label_ + "." + std::string(name);
    }
    void Fail(std::string_view name, const std::string& problem) {
        if (problem_.empty()) problem_ = "field '" + Label(name) + "': " + problem;
    }

    json& out_;
    ReferenceNamer& refs_;
    std::string& problem_;
    std::string label_;
    bool element_;
};

}  // namespace

std::string WriteFields(json& out, const std::function<void(FieldVisitor&)>& reflect, ReferenceNamer& references) {
    std::string problem;
    // An object passed in keeps its other members, so a caller can add its own beside the fields;
    // a value of another kind is replaced.
    if (!out.is_object()) out = json::object();
    Writer w(out, references, problem, "", false);
    reflect(w);
    return problem;
}

}  // namespace engine
