/*
 * Fills in the default layers, tags and collision matrix, and answers lookups on them. Layer
 * numbers index both the name array and the matrix rows, and double as bit positions in masks.
 */
#include "engine/core/project_settings.h"

namespace engine {

ProjectSettings::ProjectSettings() {
    // The built-in layers every project starts with.
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    collisionMatrix.fill(0xFFFFFFFFu);
    tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
}

// Unused slots have empty names; without the empty check, an empty query would match slot 3.
int ProjectSettings::NameToLayer(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!layers[static_cast<std::size_t>(i)].empty() && layers[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view ProjectSettings::LayerToName(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return {};
    return layers[static_cast<std::size_t>(layer)];
}

// With the default layers, "Water" (4) and "UI" (5) give 0x10 | 0x20 = 0x30.
uint32_t ProjectSettings::LayerMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (collisionMatrix[static_cast<std::size_t>(a)] >> b) & 1u;
}

// Writes both rows to keep the matrix symmetric, because LayersCollide reads only row a. Turning
// off 4 and 5 clears bit 5 of row 4 and bit 4 of row 5.
void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    auto set = [collide](uint32_t& row, int bit) { row = collide ? (row | (1u << bit)) : (row & ~(1u << bit)); };
    set(collisionMatrix[static_cast<std::size_t>(a)], b);
    set(collisionMatrix[static_cast<std::size_t>(b)], a);
}

// Unlisted types get 0, so a negative order runs before them and a positive one after.
int ProjectSettings::ExecutionOrderOf(std::string_view typeName) const {
    auto it = executionOrder.find(std::string(typeName));
    return it == executionOrder.end() ? 0 : it->second;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    for (const auto& t : tags)
        if (t == tag) return true;
    return false;
}

}  // namespace engine
