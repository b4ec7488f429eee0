/*
 * Checks the touch list and the acceleration that Input shows for each frame. A ScriptedInput
 * reports finger events under ids of its own choosing, BeginFrame folds them into at most one
 * phase per touch, and the tests compare the list that results. Positions, phases and finger ids
 * carry over between frames, so the steps of the touch test depend on their order.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

// The expected fields of one Touch; delta is compared with deltaPosition.
struct Seen {
    int fingerId;
    TouchPhase phase;
    Vec2 position, delta;
};

struct TouchStep {
    const char* what;
    std::function<void(ScriptedInput&)> before;
    std::vector<Seen> touches;
};

TEST_F(InputTest, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    using P = TouchPhase;
    // The reported ids 7 to 10 come back as small fingerIds: 7 becomes 0, 8 becomes 1, and once 7
    // is gone 9 gets the free 0. The list keeps the order in which touches began, so at that point
    // id 1 stands before id 0. The delta spans the whole frame: 100 to 105 to 110 in x gives 10. A
    // touch begun and ended before one frame shows Began first, and its Ended waits for the
    // following frame.
    const TouchStep steps[] = {
        {"down", [](ScriptedInput& s) { s.TouchBegin(7, {100, 100}); }, {{0, P::Began, {100, 100}, {0, 0}}}},
        {"held still", [](ScriptedInput&) {}, {{0, P::Stationary, {100, 100}, {0, 0}}}},
        {"moved twice in one frame", [](ScriptedInput& s) { s.TouchMove(7, {105, 100}), s.TouchMove(7, {110, 95}); },
         {{0, P::Moved, {110, 95}, {10, -5}}}},
        {"a second finger, the first moving",
         [](ScriptedInput& s) { s.TouchBegin(8, {300, 300}), s.TouchMove(7, {120, 95}); },
         {{0, P::Moved, {120, 95}, {10, 0}}, {1, P::Began, {300, 300}, {0, 0}}}},
        {"the first lifted", [](ScriptedInput& s) { s.TouchEnd(7); },
         {{0, P::Ended, {120, 95}, {0, 0}}, {1, P::Stationary, {300, 300}, {0, 0}}}},
        {"an ended touch is gone", [](ScriptedInput&) {}, {{1, P::Stationary, {300, 300}, {0, 0}}}},
        {"a new finger takes the lowest free id; the system cancels the other",
         [](ScriptedInput& s) { s.TouchBegin(9, {50, 60}), s.TouchCancel(8); },
         {{1, P::Canceled, {300, 300}, {0, 0}}, {0, P::Began, {50, 60}, {0, 0}}}},
        {"a tap between two frames begins", [](ScriptedInput& s) { s.TouchBegin(10, {5, 5}), s.TouchEnd(10); },
         {{0, P::Stationary, {50, 60}, {0, 0}}, {1, P::Began, {5, 5}, {0, 0}}}},
        {"and ends on the next frame", [](ScriptedInput&) {}, {{0, P::Stationary, {50, 60}, {0, 0}}, {1, P::Ended, {5, 5}, {0, 0}}}},
        {"lifting the last", [](ScriptedInput& s) { s.TouchEnd(9); }, {{0, P::Ended, {50, 60}, {0, 0}}}},
        {"no touches", [](ScriptedInput&) {}, {}},
    };
    ScriptedInput script;
    for (const TouchStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.before(script);
        Input::BeginFrame(0.02f);
        // An ASSERT, because the loop below indexes step.touches by Input's count and would run
        // past the end if the sizes differed.
        ASSERT_EQ(Input::touchCount(), static_cast<int>(step.touches.size()));
        for (int i = 0; i < Input::touchCount(); ++i) {
            SCOPED_TRACE("touch " + std::to_string(i));
            const Touch t = Input::GetTouch(i);
            const Seen& want = step.touches[static_cast<std::size_t>(i)];
            EXPECT_EQ(t.fingerId, want.fingerId);
            EXPECT_EQ(t.phase, want.phase);
            EXPECT_EQ(t.position, want.position);
            EXPECT_EQ(t.deltaPosition, want.delta);
        }
    }
}

TEST_F(InputTest, AccelerationIsTheLastReportedBeforeTheFrame) {
    Input::BeginFrame(0.02f);
    EXPECT_EQ(Input::acceleration(), Vec3(0));
    ScriptedInput script;
    script.SetAcceleration({0.3f, -0.9f, -0.1f});
    // The reading has been reported but no frame has begun since, so the old value must still
    // show.
    EXPECT_EQ(Input::acceleration(), Vec3(0));
    Input::BeginFrame(0.02f);
    EXPECT_EQ(Input::acceleration(), Vec3(0.3f, -0.9f, -0.1f));
    Input::BeginFrame(0.02f);
    EXPECT_EQ(Input::acceleration(), Vec3(0.3f, -0.9f, -0.1f)) << "it holds until the next reading";
}

}  // namespace
}  // namespace engine::input_test
