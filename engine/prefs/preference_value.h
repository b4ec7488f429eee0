#pragma once
// What a preference holds, and the map a store keeps of them.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

// The alternative held is the value's type; the last Set of a key decides it.
using PreferenceValue = std::variant<int, float, std::string>;

// Lets lookups take a std::string_view without building a std::string (reads happen every frame).
struct PreferenceKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

using PreferenceMap = std::unordered_map<std::string, PreferenceValue, PreferenceKeyHash, std::equal_to<>>;

}  // namespace engine
