#pragma once
// Rectangles on screen or in a render target: origin at the bottom-left, +y up.
// Rect holds fractions of a target (a camera's viewport) or pixels; RectInt pixels.

#include <string_view>

#include "engine/core/reflect.h"

namespace engine {

struct Rect {
    float x = 0, y = 0;
    float width = 1, height = 1;

    friend bool operator==(const Rect&, const Rect&) = default;
    void Reflect(FieldVisitor& v) {
        Field(v, "x", x);
        Field(v, "y", y);
        Field(v, "width", width);
        Field(v, "height", height);
    }
};

struct RectInt {
    int x = 0, y = 0;
    int width = 0, height = 0;

    friend bool operator==(const RectInt&, const RectInt&) = default;
};

}  // namespace engine
