#pragma once
// Skidmark: the scene's tyre marks. Stand-in until skid marks are built: it keeps the
// sections the wheels add, in order, and hands out ring indices as the real one will,
// so that the wheels' trail chaining can be followed. Nothing is drawn.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/types.h"

namespace Velrun {

class Skidmark : public engine::Behaviour {
    ENGINE_COMPONENT(Skidmark)
public:
    static constexpr int MAX_MARKS = 1024;  // sections in the ring

    struct Call {
        engine::Vec3 pos;
        engine::Vec3 normal;
        float intensity;
        int lastIndex;  // -1 starts a trail
    };
    std::vector<Call> calls;  // every AddSkidMark, in order
    int markIndex = 0;        // next ring slot

    // Adds a section at pos (m, world) and returns its ring index, which the caller
    // passes back as lastIndex to continue the trail; -1 starts a new trail.
    int AddSkidMark(engine::Vec3 pos, engine::Vec3 normal, float intensity, int lastIndex) {
        calls.push_back({pos, normal, intensity, lastIndex});
        const int index = markIndex;
        markIndex = (markIndex + 1) % MAX_MARKS;
        return index;
    }
};

}  // namespace Velrun
