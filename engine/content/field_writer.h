#pragma once
// The reverse of ReadFields: every field a component (or nested struct) reflects, as
// the members of a JSON object in the forms the reader accepts. Tools that generate
// content build objects in code and save them through this.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"

namespace engine {

// Turns a referenced object into a reference value ({"id": ..}, {"prefab": ..}); a
// reference to a component is named by its object.
class ReferenceNamer {
public:
    virtual ~ReferenceNamer() = default;
    // Sets value and returns "", or returns why the object cannot be named.
    virtual std::string Name(GameObject& target, nlohmann::json& value) = 0;
};

// Fills out (an object) and returns "", or returns what could not be written, naming
// the field.
std::string WriteFields(nlohmann::json& out, const std::function<void(FieldVisitor&)>& reflect, ReferenceNamer& references);

}  // namespace engine
