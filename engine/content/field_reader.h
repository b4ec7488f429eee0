#pragma once
// Applies a JSON object to the fields a component (or nested struct) reflects. Members
// that name no field, values of the wrong kind, unknown enum names and references that
// lead nowhere stop the reading with the pointer and a message naming the field.
// Members that are absent leave their field at its default.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"

namespace engine {

struct FieldError {
    std::string pointer;  // JSON pointer of the offending member
    std::string message;
};

// Turns a reference value (null, "Root/Child", {"id": ..}, {"prefab": ..}) into the
// object it names.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // Sets target (null for JSON null) and returns "", or returns what is wrong.
    virtual std::string Resolve(const nlohmann::json& value, Object*& target) = 0;
};

// context names the owner in messages ("RaceManager on 'Race Manager'"); reserved
// members are the caller's ("type", "enabled") and are not fields.
std::optional<FieldError> ReadFields(const nlohmann::json& object, const std::string& pointer, const std::string& context,
                                     const std::function<void(FieldVisitor&)>& reflect, ReferenceResolver& references,
                                     std::span<const std::string_view> reserved = {});

}  // namespace engine
