#pragma once
// Creation order of render resources (meshes, materials, textures): the stable key
// for sorting draws, so that draw order never depends on memory addresses.

#include <cstdint>

namespace engine {

inline uint64_t NextResourceSerial() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace engine
