// UIButton: press and release from the UI's pointer events, and the ramp of inputValue.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/control/ui_button.h"

namespace Velrun::test {
namespace {

// 50 frames make one second, which the frame counts below rely on.
constexpr float kFrame = 0.02f;  // s

struct ButtonScene {
    ButtonScene() { button = &world.activeScene().CreateGameObject("Accelerate").AddComponent<UIButton>(); }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Tick(kFrame);
    }
    engine::World world;
    // Points into world, which owns the button, so it is valid only as long as this scene lives.
    UIButton* button = nullptr;
};

TEST(UIButton, HeldHalfASecondReadsThreeQuarters) {
    ButtonScene s;
    s.button->OnPointerDown();
    EXPECT_TRUE(s.button->buttonPressed);
    // 25 frames are 0.5 s, and at the default sensitivity of 1.5 per second the value climbs to
    // 0.75.
    s.Frames(25);
    EXPECT_NEAR(s.button->inputValue, 0.75f, 1e-4f);
}

TEST(UIButton, RampsUpAndDownAtItsSensitivityWithinZeroToOne) {
    struct Case {
        // Change of inputValue per second, the same rate up and down.
        float sensitivity;
        int framesHeld;
        float held;      // value after framesHeld frames pressed
        int framesFree;  // then released for
        float released;
    };
    // In the first row 34 frames are 0.68 s, and 0.68 * 1.5 = 1.02 is clamped to 1; 17 free frames
    // then take off 0.51, leaving 0.49. In the third, 0.08 s at 5 gives 0.4, and 0.04 s takes 0.2
    // away again.
    const Case cases[] = {
        {1.5f, 34, 1, 17, 0.49f},  // full after about 0.67 s, then clamped; half-way down in 0.34 s
        {1.5f, 10, 0.3f, 30, 0},   // never below 0
        {5, 4, 0.4f, 2, 0.2f},
        {0.5f, 100, 1, 100, 0},
    };
    for (const Case& c : cases) {
        ButtonScene s;
        s.button->inputSensitivity = c.sensitivity;
        s.button->OnPointerDown();
        s.Frames(c.framesHeld);
        EXPECT_NEAR(s.button->inputValue, c.held, 1e-4f) << c.sensitivity << " held " << c.framesHeld;
        s.button->OnPointerUp();
        // The flag drops at once with the event, while the value needs frames to come down.
        EXPECT_FALSE(s.button->buttonPressed);
        s.Frames(c.framesFree);
        EXPECT_NEAR(s.button->inputValue, c.released, 1e-4f) << c.sensitivity << " released " << c.framesFree;
    }
}

TEST(UIButton, StandsStillWhileTheGameIsPaused) {
    ButtonScene s;
    s.button->OnPointerDown();
    s.Frames(10);
    engine::Time::SetTimeScale(0);
    // Still pressed, the button would reach 1 in these 50 frames if it ramped on unscaled time; it
    // has to stay at the 0.3 of the first ten.
    s.Frames(50);
    EXPECT_NEAR(s.button->inputValue, 0.3f, 1e-4f);
}

TEST(UIButton, HiddenUnderAFingerItLetsGo) {
    ButtonScene s;
    s.button->OnPointerDown();
    s.Frames(30);
    s.button->gameObject().SetActive(false);
    // No frame runs between hiding, showing and the checks, so the reset must happen in the change
    // of activity itself and not in a later update.
    s.button->gameObject().SetActive(true);
    EXPECT_FALSE(s.button->buttonPressed);
    EXPECT_EQ(s.button->inputValue, 0);
    // A press that had survived would add 0.15 in these five frames.
    s.Frames(5);
    EXPECT_EQ(s.button->inputValue, 0) << "no lift ever came, yet it reads released";
}

TEST(UIButton, ClickRunsTheListenersInOrderAndPressAloneDoesNot) {
    ButtonScene s;
    std::vector<std::string> calls;
    s.button->AddClickListener([&] { calls.push_back("first"); });
    s.button->AddClickListener([&] { calls.push_back("second"); });
    s.button->OnPointerDown();
    // Down and up drive only the held state. A click is a separate event, so code that feeds the
    // button must send it as well.
    s.button->OnPointerUp();
    EXPECT_TRUE(calls.empty());
    s.button->OnPointerClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST(UIButton, CopyOfATemplateStartsWithoutTheOriginalsListeners) {
    ButtonScene s;
    int clicks = 0;
    s.button->AddClickListener([&] { ++clicks; });
    // The copy is made after the listener was added, so a copied listener list would show up as
    // one click.
    engine::GameObject& copy = s.world.activeScene().Instantiate(s.button->gameObject());
    copy.GetComponent<UIButton>()->OnPointerClick();
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace Velrun::test
