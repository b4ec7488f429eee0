#pragma once
// Component types by the name content files use for them (T::kTypeName). Types are
// registered by explicit calls at start-up (RegisterEngineComponents, and the game's
// own list) rather than by static registrar objects, which a static library drops
// when nothing else in their file is referenced. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static void Register() {
        Register(T::kTypeName, std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
    }
    // Registering the same type again is harmless; a second type under a name that is
    // taken is an error (logged) and the first one stays.
    static void Register(std::string_view typeName, std::type_index type, Factory factory);

    static bool Contains(std::string_view typeName);
    // A new default-constructed component, or null when the name is not registered.
    static std::unique_ptr<Component> Create(std::string_view typeName);
    // Sorted by name.
    static std::vector<std::string> Names();
};

// Registers the component types of the engine modules. One line per type: every engine
// module that adds a component type scene files may name adds its line here. The
// Transform is not listed: every object has exactly one, set through the object's
// "transform" entry.
void RegisterEngineComponents();

}  // namespace engine
