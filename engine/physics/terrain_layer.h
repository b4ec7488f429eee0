#pragma once
// TerrainLayer: one texture layer of a terrain's splat map.

#include <string>

#include "engine/core/reflect.h"

namespace engine {

struct TerrainLayer {
    std::string name;
    std::string texture;  // id of the layer's texture, compared by surface lookups

    void Reflect(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "texture", texture);
    }
    friend bool operator==(const TerrainLayer&, const TerrainLayer&) = default;
};

}  // namespace engine
