#pragma once
// Whether a query reports trigger colliders.

#include <array>
#include <string_view>

namespace engine {

enum class QueryTriggerInteraction {
    UseGlobal,  // as ProjectSettings::queriesHitTriggers says
    Ignore,
    Collide
};
constexpr auto EnumNames(QueryTriggerInteraction) { return std::to_array<std::string_view>({"UseGlobal", "Ignore", "Collide"}); }

}  // namespace engine
