#pragma once
// VehiclePalette: the colours a vehicle's look is painted in, plus the fixed shades
// every vehicle shares (tyres, glass, lamps), so that all models read as one set.

#include "engine/render/color32.h"

namespace Velrun {

struct VehiclePalette {
    engine::Color32 paint{214, 40, 36, 255};    // body panels
    engine::Color32 trim{44, 46, 52, 255};      // frame, bumpers, seat
    engine::Color32 rider{30, 58, 140, 255};    // the rider's suit
    engine::Color32 helmet{242, 242, 242, 255};

    static constexpr engine::Color32 kTyre{30, 30, 34, 255};
    static constexpr engine::Color32 kTyreWall{48, 48, 54, 255};
    static constexpr engine::Color32 kMetal{196, 200, 210, 255};
    static constexpr engine::Color32 kDark{24, 24, 28, 255};
    static constexpr engine::Color32 kGlass{62, 88, 116, 255};
    static constexpr engine::Color32 kHeadlamp{255, 248, 222, 255};
    static constexpr engine::Color32 kTailLamp{140, 18, 22, 255};
    static constexpr engine::Color32 kBrakeLamp{255, 36, 30, 255};
};

}  // namespace Velrun
