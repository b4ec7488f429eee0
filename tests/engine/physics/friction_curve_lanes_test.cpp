/*
 * Checks that evaluating four friction curves at once gives, lane by lane, the same bits as
 * evaluating each curve alone. A list of ordinary and degenerate curves is rotated through the
 * lanes, and each arrangement is run over a list of slips that includes special values and the
 * points where a curve changes shape.
 */
#include "engine/physics/internal/friction_curve_lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/engine/math/same_bits.h"

namespace engine::physics_internal {
namespace {

using engine::test::SameBits;

TEST(FrictionCurveLanes, EveryLaneGivesItsOwnCurvesScalarBits) {
    // The default curves, a stiffened one, degenerate ones (extremum at zero slip, the
    // asymptote at the extremum, a curve that rises after its extremum).
    const std::vector<WheelFrictionCurve> curves = {
        {0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}, {0.3f, 1.2f, 0.9f, 0.6f, 1.7f},
        {0.0f, 1.0f, 0.5f, 0.5f, 1.0f}, {0.4f, 1.0f, 0.4f, 0.5f, 1.0f},  {0.2f, 0.5f, 0.6f, 0.9f, 0.8f},
    };
    // Results are compared as bits because == would reject a NaN that matches and accept -0 in
    // place of 0.
    std::vector<float> slips = {-0.0f, 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
    // The slips just below, at and just above each bend catch a lane that picks the wrong piece of
    // its curve. At 0.4, 1e-7 is about three float steps.
    for (const WheelFrictionCurve& c : curves)
        for (float at : {c.extremumSlip, c.asymptoteSlip})
            for (float step : {-1e-7f, 0.0f, 1e-7f}) slips.push_back(at + step);
    for (float s = 0; s < 2.0f; s += 0.00731f) slips.push_back(s);

    // With six curves, first runs from 0 to 5 and the index wraps, so the last round loads curves
    // 5, 0, 1 and 2. Each curve therefore visits each lane once.
    for (std::size_t first = 0; first + 4 <= curves.size() + 3; ++first) {
        FrictionCurveLanes lanes;
        const WheelFrictionCurve* laneCurve[4];
        for (int lane = 0; lane < 4; ++lane) {
            laneCurve[lane] = &curves[(first + static_cast<std::size_t>(lane)) % curves.size()];
            lanes.Set(lane, *laneCurve[lane]);
        }
        for (std::size_t i = 0; i < slips.size(); ++i) {
            // Each lane reads a different slip of the list.
            Float4 slip;
            // At i = 0 the lanes read entries 0, 17, 34 and 51, so one call mixes different pieces
            // of the curves, and over the loop each lane still sees the whole list.
            for (int lane = 0; lane < 4; ++lane) slip[lane] = slips[(i + 17 * static_cast<std::size_t>(lane)) % slips.size()];
            const Float4 value = lanes.Evaluate(slip);
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_TRUE(SameBits(value[lane], laneCurve[lane]->Evaluate(slip[lane])))
                    << "curve " << (first + static_cast<std::size_t>(lane)) % curves.size() << ", slip " << slip[lane];
        }
    }
}

}  // namespace
}  // namespace engine::physics_internal
