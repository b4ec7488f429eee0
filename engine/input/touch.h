#pragma once
// One finger on the touch screen, as seen during a frame.

#include "engine/math/types.h"

namespace engine {

enum class TouchPhase {
    Began,       // the finger touched down since the last frame
    Moved,       // it moved since the last frame
    Stationary,  // it is down and did not move
    Ended,       // it was lifted; this is the touch's last frame
    Canceled,    // the system took it away (a call, a gesture); its last frame
};

struct Touch {
    int fingerId = -1;      // stable while the finger is down; the lowest free number, from 0
    Vec2 position{0};       // pixels, origin at the bottom-left of the screen, +y up
    Vec2 deltaPosition{0};  // pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
