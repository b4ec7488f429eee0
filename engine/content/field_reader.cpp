/*
 * Runs a reflect callback with a visitor that looks up each visited field in a JSON object, checks
 * the value's kind and stores it. Structs and list elements get a nested reader over their part of
 * the tree. The readers of one call share a single error slot: once the first failure fills it,
 * later visits find no value and change nothing. Unknown members can be told apart only after the
 * callback has asked for its fields, so that check has to run last.
 */
#include "engine/content/field_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/json_position.h"
#include "engine/content/json_values.h"

namespace engine {
namespace {

using nlohmann::json;

// One per ReadFields call, handed by reference to the nested readers so that a failure at any
// depth stops them all. It holds references to the caller's resolver and context, so it must not
// outlive the call.
struct Shared {
    ReferenceResolver& references;
    const std::string& context;
    std::optional<FieldError> error;
};

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// Reads either the members of one JSON object (by field name) or one list element
// (whatever name the element is visited under).
class Reader final : public FieldVisitor {
public:
    // With element set, value is the list item itself and the visited names are ignored; otherwise
    // value is the object whose members are looked up. Value and reserved are referred to, not
    // copied, so both must outlive the reader.
    Reader(Shared& shared, const json& value, std::string pointer, std::string label, bool element,
           std::span<const std::string_view> reserved = {})
        : s_(shared), value_(value), pointer_(std::move(pointer)), label_(std::move(label)), element_(element), reserved_(reserved) {}

    void Visit(std::string_view name, bool& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_boolean()) return Fail("expected true or false, got " + DescribeJson(*j));
            v = j->get<bool>();
        }
    }
    void Visit(std::string_view name, int& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number_integer()) return Fail("expected a whole number, got " + DescribeJson(*j));
            // The parser keeps non-negative whole numbers as unsigned and negative ones as signed,
            // so each is compared in its own 64-bit type before narrowing. For example, 3000000000
            // is unsigned and above 2147483647, so it is refused instead of wrapping to a negative
            // int.
            const bool fits = j->is_number_unsigned() ? j->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                                      : j->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                            j->get<int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) return Fail(DescribeJson(*j) + " is out of range for a whole number");
            v = j->get<int>();
        }
    }
    void Visit(std::string_view name, float& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number()) return Fail("expected a number, got " + DescribeJson(*j));
            const auto f = j->get<float>();
            // Tested after the conversion, because a number such as 1e39 is finite as a double but
            // not as a float. The field is assigned only once the test has passed, so a refused
            // number leaves the default.
            if (!std::isfinite(f)) return Fail(DescribeJson(*j) + " is out of range for a float");
            v = f;
        }
    }
    void Visit(std::string_view name, double& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number()) return Fail("expected a number, got " + DescribeJson(*j));
            v = j->get<double>();
        }
    }
    void Visit(std::string_view name, std::string& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_string()) return Fail("expected a text in quotes, got " + DescribeJson(*j));
            v = j->get<std::string>();
        }
    }
    void Visit(std::string_view name, Vec2& v) override { ReadValue(name, v); }
    void Visit(std::string_view name, Vec3& v) override { ReadValue(name, v); }
    void Visit(std::string_view name, Vec4& v) override { ReadValue(name, v); }
    void Visit(std::string_view name, Quat& v) override { ReadValue(name, v); }
    void Visit(std::string_view name, Color& v) override { ReadValue(name, v); }

    void Visit(std::string_view name, EnumField f) override {
        const json* j = Take(name);
        if (j == nullptr) return;
        std::vector<std::string> valid(f.names.begin(), f.names.end());
        if (!j->is_string()) return Fail("expected one of the names " + Join(valid) + ", got " + DescribeJson(*j));
        const auto text = j->get<std::string>();
        auto it = std::find(f.names.begin(), f.names.end(), text);
        if (it == f.names.end()) return Fail("unknown value '" + text + "'; valid names: " + Join(valid));
        // The stored value is the position in the name list: with names A, B, C the text "B"
        // stores 1. Reordering the names therefore changes what existing files mean.
        f.value = static_cast<int>(it - f.names.begin());
    }

    void Visit(std::string_view name, ReferenceField f) override {
        const json* j = Take(name);
        if (j == nullptr) return;
        Object* target = nullptr;
        if (std::string problem = s_.references.Resolve(*j, target); !problem.empty()) return Fail(problem);
        // The target may be null here, when the resolver accepted a JSON null; set receives it all
        // the same, and its false result is reported as a missing component.
        if (!f.set(f.handle, target)) return Fail(DescribeJson(*j) + " has no " + std::string(f.typeName) + " component");
    }

    void Visit(std::string_view name, AssetField f) override {
        const json* j = Take(name);
        if (j == nullptr) return;
        // An explicit null removes an asset that the field holds by default, while an absent
        // member keeps it.
        if (j->is_null()) {
            f.path.clear();
            f.set(f.ref, nullptr);
            return;
        }
        // The order of the tests matters: indexing a const JSON object with a missing key is
        // undefined, so contains must come first. The size test refuses extra members beside
        // "asset".
        if (!j->is_object() || j->size() != 1 || !j->contains("asset") || !(*j)["asset"].is_string())
            return Fail("expected an asset {\"asset\": \"path\"} or null, got " + DescribeJson(*j));
        const auto path = (*j)["asset"].get<std::string>();
        Result<std::shared_ptr<void>> asset = Assets::Load(f.assetType, path);
        if (!asset) return Fail(std::string(f.assetType) + " '" + path + "' did not load: " + asset.error->ToString());
        // Path and reference are set together only after the load succeeded, so a failed load
        // leaves the previous pair in place.
        f.path = path;
        f.set(f.ref, std::move(asset.value));
    }

    void Visit(std::string_view name, ListField f) override {
        const json* j = Take(name);
        if (j == nullptr) return;
        if (!j->is_array()) return Fail("expected a list [...], got " + DescribeJson(*j));
        // The list takes the length of the JSON array before any element is read. When an element
        // fails, the list keeps that length and the elements after it are not visited.
        f.resize(f.list, j->size());
        const std::string pointer = current_;
        const std::string label = currentLabel_;
        for (std::size_t i = 0; i < j->size() && !s_.error; ++i) {
            // Item 2 of the field "points" gets the pointer "/points/2" and the label "points[2]",
            // so an error inside it names the exact item.
            Reader element(s_, (*j)[i], pointer + "/" + std::to_string(i), label + "[" + std::to_string(i) + "]", true);
            f.visitElement(f.list, i, element);
        }
    }

    void Visit(std::string_view name, StructField f) override {
        const json* j = Take(name);
        if (j == nullptr) return;
        if (!j->is_object()) return Fail("expected an object {...}, got " + DescribeJson(*j));
        // No reserved names are passed on: a member such as "type" inside a nested struct is
        // unknown unless the struct has a field of that name.
        Reader inner(s_, *j, current_, currentLabel_, false);
        f.reflect(f.object, inner);
        inner.CheckAllUsed();
    }

    // Every member of the object must have been taken by a field.
    void CheckAllUsed() {
        // An element reader has no member names of its own to check; a struct inside a list is
        // checked by the inner reader that its StructField visit creates. An earlier error is kept
        // rather than replaced.
        if (element_ || s_.error || !value_.is_object()) return;
        for (auto it = value_.begin(); it != value_.end(); ++it) {
            const std::string& key = it.key();
            if (std::find(taken_.begin(), taken_.end(), key) != taken_.end()) continue;
            if (std::find(reserved_.begin(), reserved_.end(), key) != reserved_.end()) continue;
            const std::string where = label_.empty() ? s_.context : s_.context + ", field '" + label_ + "'";
            s_.error = FieldError{pointer_ + "/" + EscapePointerToken(key),
                                  where + ": unknown field '" + key + "'; its fields are " + Join(fields_)};
            return;
        }
    }

private:
    // The JSON value for the field of this name, or null when it is absent (or reading
    // has already failed). Sets the pointer and label used by Fail.
    const json* Take(std::string_view name) {
        if (s_.error) return nullptr;
        if (element_) {
            current_ = pointer_;
            currentLabel_ = label_;
            return &value_;
        }
        // Recorded before the lookup, so the message about an unknown member can list the fields
        // the file left out as well as those it used.
        fields_.emplace_back(name);
        if (!value_.is_object()) return nullptr;
        auto it = value_.find(name);
        if (it == value_.end()) return nullptr;
        taken_.emplace_back(name);
        current_ = pointer_ + "/" + EscapePointerToken(name);
        currentLabel_ = label_.empty() ? std::string(name) : label_ + "." + std::string(name);
        return &*it;
    }

    template <class T>
    void ReadValue(std::string_view name, T& v) {
        if (const json* j = Take(name))
            if (std::string problem = ReadJsonValue(*j, v); !problem.empty()) Fail(problem);
    }

    // Uses the pointer and label of the latest successful Take, so it may be called only after
    // Take has returned a value.
    void Fail(const std::string& problem) {
        if (!s_.error) s_.error = FieldError{current_, s_.context + ", field '" + currentLabel_ + "': " + problem};
    }

    Shared& s_;
    const json& value_;
    std::string pointer_;
    std::string label_;
    bool element_;
    std::span<const std::string_view> reserved_;
    std::string current_;
    std::string currentLabel_;
    std::vector<std::string> fields_;
    std::vector<std::string> taken_;
};

}  // namespace

// Fields are written as they are visited, so after an error the object keeps the values read
// before it. A caller that gets an error holds a partly filled object.
std::optional<FieldError> ReadFields(const json& object, const std::string& pointer, const std::string& context,
                                     const std::function<void(FieldVisitor&)>& reflect, ReferenceResolver& references,
                                     std::span<const std::string_view> reserved) {
    Shared shared{references, context, std::nullopt};
    Reader reader(shared, object, pointer, "", false, reserved);
    reflect(reader);
    reader.CheckAllUsed();
    return shared.error;
}

}  // namespace engine
