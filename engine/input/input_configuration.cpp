/*
 * Turns JSON into an InputConfiguration, or into an error that points at the offending place. Both
 * entry points get a JsonDocument and pass it to Build, which hands on a parse error or runs
 * Reader over the root. Reader goes from the root to each entry and then to each field, and the
 * table in Types() decides which fields an entry may have. The first error ends the reading, and
 * Build then drops the half-filled configuration, so a caller gets a complete one or none.
 */
#include "engine/input/input_configuration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/content/json_document.h"
#include "engine/content/json_position.h"
#include "engine/content/json_values.h"
#include "engine/input/gamepad_layout.h"

namespace engine {
namespace {

using nlohmann::json;

// Every field some type of entry has, to tell a misspelt field from a misplaced one.
constexpr std::array<std::string_view, 12> kAllFields{
    "name", "type", "positiveButton", "negativeButton", "altPositiveButton", "altNegativeButton",
    "gravity", "sensitivity", "snap", "invert", "deadZone", "axis"};

constexpr int kMouseAxisCount = 3;  // movement X, movement Y, scroll wheel

// What sets one entry type apart. The fields list serves twice: ReadEntry checks fields against it
// and also prints it in messages. A field named here must be in kAllFields too, or it is refused
// as unknown before this list is looked at.
struct TypeInfo {
    AxisType type;
    std::string_view name;
    std::vector<std::string_view> fields;  // besides "name" and "type"
    float defaultSensitivity;  // keys: units/s (1000 = at once); others: a factor
    int axisCount;  // 0: no "axis"
};

// Built once, on the first call, and kept for the rest of the run, so ReadEntry can hold a pointer
// to a row.
const std::array<TypeInfo, 3>& Types() {
    static const std::array<TypeInfo, 3> types{{
        {AxisType::Key, "key",
         {"positiveButton", "negativeButton", "altPositiveButton", "altNegativeButton", "gravity", "sensitivity", "snap", "invert"},
         1000, 0},
        {AxisType::MouseMovement, "mouseMovement", {"axis", "sensitivity", "invert"}, 1, kMouseAxisCount},
        {AxisType::JoystickAxis, "joystickAxis", {"axis", "deadZone", "sensitivity", "invert"}, 1, kGamepadAxisCount},
    }};
    return types;
}

// Puts the separator before every name but the first: "axis" and "invert" become "axis, invert".
template <class List>
std::string Join(const List& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Walks one document. Its methods return nullopt for success and a LoadError for failure, and
// write to their output argument as they go. It keeps a reference to the document, which therefore
// has to outlive it.
class Reader {
public:
    explicit Reader(const JsonDocument& doc) : doc_(doc) {}

    std::optional<LoadError> Read(InputConfiguration& out) {
        const json& root = doc_.root;
        if (!root.is_object()) return doc_.ErrorAt("", "expected an object with an \"axes\" list");
        // Unknown members are looked for before a missing "axes", so a file holding just "axis" is
        // told about that word rather than about a missing list. The name is escaped because a
        // slash in it would read as another step of the path.
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "axes")
                return doc_.ErrorAt("/" + EscapePointerToken(it.key()), "unknown member '" + it.key() + "'; the input configuration has only \"axes\"");
        const auto axes = root.find("axes");
        if (axes == root.end()) return doc_.ErrorAt("", "the member \"axes\" is missing");
        if (!axes->is_array()) return doc_.ErrorAt("/axes", "\"axes\" must be a list of entries");
        out.axes.clear();
        // An empty list passes and gives a configuration without entries. The path counts from 0,
        // so the third entry is reported under "/axes/2".
        for (std::size_t i = 0; i < axes->size(); ++i) {
            InputAxis entry;
            if (auto e = ReadEntry((*axes)[i], "/axes/" + std::to_string(i), entry)) return e;
            out.axes.push_back(std::move(entry));
        }
        return std::nullopt;
    }

private:
    // Reads the name first, so that later messages can say which entry they mean, and the type
    // second, because the type decides which other fields are allowed. Fields left out keep the
    // defaults of InputAxis, except sensitivity, whose default comes from the type.
    std::optional<LoadError> ReadEntry(const json& j, const std::string& at, InputAxis& entry) const {
        if (!j.is_object()) return doc_.ErrorAt(at, "an entry must be an object with a \"name\" and a \"type\", got " + DescribeJson(j));
        const auto name = j.find("name");
        if (name == j.end()) return doc_.ErrorAt(at, "the entry has no \"name\"; game code finds entries by name");
        if (!name->is_string() || name->get<std::string>().empty())
            return doc_.ErrorAt(at + "/name", "\"name\" must be a non-empty text, got " + DescribeJson(*name));
        entry.name = name->get<std::string>();
        const std::string what = "entry '" + entry.name + "': ";

        const auto type = j.find("type");
        if (type == j.end()) return doc_.ErrorAt(at, what + "the entry has no \"type\" (key, mouseMovement or joystickAxis)");
        const TypeInfo* info = nullptr;
        // Asking a JSON value that is not a string for a string throws, hence the is_string test.
        // A type of 5 leaves info null and gets the same message as an unknown word.
        for (const TypeInfo& t : Types())
            if (type->is_string() && type->get<std::string>() == t.name) info = &t;
        if (info == nullptr)
            return doc_.ErrorAt(at + "/type", what + "\"type\" must be \"key\", \"mouseMovement\" or \"joystickAxis\", got " + DescribeJson(*type));
        entry.type = info->type;
        // Has to come before the field loop, so that a sensitivity in the file overwrites the
        // default and not the other way round.
        entry.sensitivity = info->defaultSensitivity;

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& field = it.key();
            const std::string fieldAt = at + "/" + EscapePointerToken(field);
            if (field == "name" || field == "type") continue;
            // Two checks give two messages: "deadzone" is in neither list and is called unknown,
            // while "gravity" in a joystickAxis entry is a real field that does not apply there.
            if (std::find(kAllFields.begin(), kAllFields.end(), field) == kAllFields.end())
                return doc_.ErrorAt(fieldAt, what + "unknown field \"" + field + "\"; a " + std::string(info->name) + " entry has name, type, " + Join(info->fields));
            if (std::find(info->fields.begin(), info->fields.end(), field) == info->fields.end())
                return doc_.ErrorAt(fieldAt, what + "\"" + field + "\" does not apply to a " + std::string(info->name) + " entry, which has name, type, " + Join(info->fields));
            if (auto e = ReadField(*it, field, fieldAt, what, *info, entry)) return e;
        }

        // Without this check an entry lacking "axis" would quietly keep the default 0 and read
        // horizontal movement or the left stick's X. Key entries have an axisCount of 0 and skip
        // it.
        if (info->axisCount > 0 && !j.contains("axis"))
            return doc_.ErrorAt(at, what + "a " + std::string(info->name) + " entry needs \"axis\" (0.." + std::to_string(info->axisCount - 1) + ")");
        // ReadKey refuses None, so a key that is still None here was left out of the file.
        if (entry.type == AxisType::Key && entry.positiveButton == KeyCode::None && entry.negativeButton == KeyCode::None &&
            entry.altPositiveButton == KeyCode::None && entry.altNegativeButton == KeyCode::None)
            return doc_.ErrorAt(at, what + "a key entry needs at least one of positiveButton, negativeButton, altPositiveButton, altNegativeButton");
        return std::nullopt;
    }

    // Sends one field to the reader for its kind of value. ReadEntry has already refused fields
    // the type lacks, which is why whatever falls through the tests is taken as "axis"; a new
    // field needs its own branch above that point.
    std::optional<LoadError> ReadField(const json& v, const std::string& field, const std::string& at, const std::string& what,
                                       const TypeInfo& info, InputAxis& entry) const {
        if (field == "positiveButton") return ReadKey(v, field, at, what, entry.positiveButton);
        if (field == "negativeButton") return ReadKey(v, field, at, what, entry.negativeButton);
        if (field == "altPositiveButton") return ReadKey(v, field, at, what, entry.altPositiveButton);
        if (field == "altNegativeButton") return ReadKey(v, field, at, what, entry.altNegativeButton);
        if (field == "gravity") return ReadRate(v, field, at, what, entry.gravity);
        if (field == "sensitivity") return ReadRate(v, field, at, what, entry.sensitivity);
        if (field == "snap") return ReadBool(v, field, at, what, entry.snap);
        if (field == "invert") return ReadBool(v, field, at, what, entry.invert);
        if (field == "deadZone") {
            // The upper end is excluded because ShapeJoystickValue divides by 1 - deadZone. With
            // 0.2, a stick at 0.6 reads (0.6 - 0.2) / 0.8 = 0.5 before sensitivity.
            if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() < 1))
                return doc_.ErrorAt(at, what + "\"deadZone\" must be a number from 0 up to (not including) 1, got " + DescribeJson(v));
            entry.deadZone = v.get<float>();
            return std::nullopt;
        }
        // "axis", the only field left.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= info.axisCount)
            return doc_.ErrorAt(at, what + "\"axis\" must be a whole number 0.." + std::to_string(info.axisCount - 1) + " for a " +
                                        std::string(info.name) + " entry, got " + DescribeJson(v));
        // InputState::Reading uses a joystick entry's number as an array index without checking it
        // again, so it relies on the range test above.
        entry.axis = v.get<int>();
        return std::nullopt;
    }

    // A value that is not text counts as an unknown key. The name for None is refused as well, so
    // leaving the field out is the one way to say no key. On an error out keeps its old value.
    std::optional<LoadError> ReadKey(const json& v, const std::string& field, const std::string& at, const std::string& what, KeyCode& out) const {
        const std::optional<KeyCode> key = v.is_string() ? KeyCodeFromName(v.get<std::string>()) : std::nullopt;
        if (!key || *key == KeyCode::None)
            return doc_.ErrorAt(at, what + "unknown key " + DescribeJson(v) + " in \"" + field +
                                        "\"; keys are written as A, Alpha1, UpArrow, Space, Return, LeftShift, F1, Mouse0, JoystickButton0 (leave the field out for no key)");
        out = *key;
        return std::nullopt;
    }

    // Reads gravity and sensitivity. Zero is accepted: with gravity 0 a key axis stays where it is
    // once its keys are let go. Negative values are refused; "invert" is the field that turns a
    // direction round.
    std::optional<LoadError> ReadRate(const json& v, const std::string& field, const std::string& at, const std::string& what, float& out) const {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
            return doc_.ErrorAt(at, what + "\"" + field + "\" must be a number of 0 or more, got " + DescribeJson(v));
        out = v.get<float>();
        return std::nullopt;
    }

    std::optional<LoadError> ReadBool(const json& v, const std::string& field, const std::string& at, const std::string& what, bool& out) const {
        // There is no conversion: 1 or the text "true" is an error.
        if (!v.is_boolean()) return doc_.ErrorAt(at, what + "\"" + field + "\" must be true or false, got " + DescribeJson(v));
        out = v.get<bool>();
        return std::nullopt;
    }

    const JsonDocument& doc_;
};

// Shared by the file and the text entry points, so both apply the same rules and differ only in
// where the JSON comes from.
Result<InputConfiguration> Build(const Result<JsonDocument>& doc) {
    if (!doc) return *doc.error;
    InputConfiguration config;
    if (auto e = Reader(doc.value).Read(config)) return *e;
    return config;
}

}  // namespace

Result<InputConfiguration> LoadInputConfiguration(const std::filesystem::path& file) { return Build(ReadJsonFile(file)); }

Result<InputConfiguration> ParseInputConfiguration(std::string file, std::string text) {
    return Build(ParseJson(std::move(file), std::move(text)));
}

}  // namespace engine
