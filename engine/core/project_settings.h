#pragma once
// Project-wide settings a scene runs with: physics layers and their collision matrix,
// tags, the execution order of component types, and the fixed step.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct ProjectSettings {
    static constexpr int kLayerCount = 32;

    ProjectSettings();

    std::array<std::string, kLayerCount> layers;  // "" = unused slot
    std::vector<std::string> tags;
    // Bit b of collisionMatrix[a]: layers a and b collide.
    std::array<uint32_t, kLayerCount> collisionMatrix;
    bool queriesHitTriggers = false;  // whether ray casts report trigger colliders
    float fixedTimestep = 0.02f;      // s
    // Lower runs first; types not listed run at 0. Ties keep creation order.
    std::unordered_map<std::string, int> executionOrder;

    // -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    std::string_view LayerToName(int layer) const;
    // A mask with the bits of the named layers; unknown names are skipped.
    uint32_t LayerMask(std::initializer_list<std::string_view> names) const;
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    int ExecutionOrderOf(std::string_view typeName) const;
    bool HasTag(std::string_view tag) const;
};

}  // namespace engine
