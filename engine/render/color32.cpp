/*
 * Converts float colours to bytes, clamping first so 1.5 gives 255 instead of wrapping; 0.5 gives
 * 128.
 */
#include "engine/render/color32.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Color32 ToColor32(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

}  // namespace engine
