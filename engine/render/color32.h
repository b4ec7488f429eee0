#pragma once
// Color32: a colour of four 8-bit channels (0..255), as vertex colours and texture
// pixels are stored.

#include <cstdint>

#include "engine/math/types.h"

namespace engine {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    friend bool operator==(const Color32&, const Color32&) = default;
};

// Each channel clamped to 0..1 and rounded to the nearest step of 1/255.
Color32 ToColor32(Color c);

}  // namespace engine
