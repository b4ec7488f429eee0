/*
 * Holds one process-wide map from type name to a type identity and a factory: registering fills
 * it, while creating, checking and listing only read it.
 */
#include "engine/content/component_registry.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Entry {
    std::type_index type;
    ComponentRegistry::Factory factory;
};

// Built on the first call, so registration does not depend on the initialization order of globals.
// The std::less<> comparator lets lookups take a string_view without building a std::string.
std::map<std::string, Entry, std::less<>>& Registry() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

}  // namespace

void ComponentRegistry::Register(std::string_view typeName, std::type_index type, Factory factory) {
    auto& entries = Registry();
    if (auto it = entries.find(typeName); it != entries.end()) {
        if (it->second.type != type)
            Log::Error("component type name '" + std::string(typeName) + "' is already registered for another type; rename one of them");
        return;
    }
    entries.emplace(std::string(typeName), Entry{type, std::move(factory)});
}

bool ComponentRegistry::Contains(std::string_view typeName) { return Registry().contains(typeName); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    const auto& entries = Registry();
    auto it = entries.find(typeName);
    return it == entries.end() ? nullptr : it->second.factory();
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    // Walking the map in key order is what makes the result sorted.
    for (const auto& [name, entry] : Registry()) names.push_back(name);
    return names;
}

}  // namespace engine
