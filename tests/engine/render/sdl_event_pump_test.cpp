// SDL events through the platform layer's pump into engine/input, on an offscreen
// window: keys, the pointer, touches, a (virtual) game controller coming and going,
// and the window's own keys and close request.

#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/platform/sdl_event_pump.h"
#include "engine/platform/sdl_input_adapter.h"
#include "engine/platform/window.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// Pushes hand-built SDL events into SDL's queue and checks what the static Input and Screen state
// shows afterwards. An event takes two steps to become visible: the pump drains SDL's queue, then
// Input::BeginFrame starts the frame whose state the test reads. Send does both for one event, and
// Frame does both for whatever is already queued. Because Input outlives a single test, the
// fixture resets it before and after.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        std::string error;
        WindowSettings settings;
        settings.width = 160;
        settings.height = 120;
        settings.offscreen = true;
        window_ = Window::Open(settings, error);
        if (window_ == nullptr) GTEST_SKIP() << "no offscreen SDL window on this machine: " << error;
        pump_ = std::make_unique<SdlEventPump>(*window_);
        pump_->Pump();  // whatever SDL queued while starting
    }
    // Also runs after a skipped SetUp, when both pointers may be null. The pump was built on a
    // reference to the window, so it goes first.
    void TearDown() override {
        pump_.reset();
        window_.reset();
        Input::Reset();
    }

    // Queues an event, pumps, and takes the next input frame.
    void Send(SDL_Event e) {
        // SDL copies the event into its queue, so passing the address of the by-value parameter is
        // fine.
        SDL_PushEvent(&e);
        Frame();
    }
    void Frame() {
        // Pumping has to come first: an event pumped after BeginFrame would miss the frame the
        // test is about to read.
        pump_->Pump();
        Input::BeginFrame(1.0f / 60);
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        // Zeroing leaves the scancode unset, so the tests identify a key by its symbol alone.
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<SdlEventPump> pump_;
};

TEST(SdlInputAdapter, KeySymbolsMapToTheEnginesKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        std::optional<KeyCode> key;
    };
    // Two symbols may share one key code, as Escape and the Android back key do; a symbol without
    // an engine key gives nullopt.
    const Case cases[] = {
        {SDLK_a, KeyCode::A},           {SDLK_z, KeyCode::Z},           {SDLK_0, KeyCode::Alpha0},     {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},         {SDLK_F12, KeyCode::F12},       {SDLK_KP_0, KeyCode::Keypad0}, {SDLK_KP_7, KeyCode::Keypad7},
        {SDLK_UP, KeyCode::UpArrow},    {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_SPACE, KeyCode::Space},
        {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RGUI, KeyCode::RightCommand}, {SDLK_F13, std::nullopt}, {SDLK_VOLUMEUP, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlInputAdapter::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST_F(SdlEvents, KeysAndMouseButtonsReachInputForOneFrameAsDownAndAsUp) {
    Send(Key(SDL_KEYDOWN, SDLK_w));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    Send(Key(SDL_KEYUP, SDLK_w));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the right button 3, while the engine calls it Mouse1, so the number cannot be
    // passed straight through.
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.state = SDL_PRESSED;
    Send(click);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse1));
}

TEST_F(SdlEvents, PointerAndTouchPositionsArePixelsFromTheBottomLeft) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 20;
    move.motion.xrel = 3;
    move.motion.yrel = 4;
    Send(move);
    // SDL counts y down from the top, so row 20 of 120 becomes 120 - 1 - 20 = 99, and a downward
    // move of 4 becomes -4.
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 99));
    EXPECT_EQ(Input::mouseDelta(), Vec2(3, -4));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Send(finger);
    ASSERT_EQ(Input::touchCount(), 1);
    // Finger positions are fractions of the window: x is 0.5 * 160 = 80, and y is 0.25 * 120 = 30
    // from the top, which flips to 120 - 1 - 30 = 89.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(80, 89));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(SdlEvents, AGameControllerPluggedInWhileRunningIsReadThroughTheStandardLayout) {
    // SDL holds controller input back from a window without focus, and an offscreen one never has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    Frame();
    ASSERT_EQ(Input::GetJoystickNames().size(), 1u);

    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);
    // Setting a virtual button only stores its state; SDL turns it into an event at its next
    // joystick update, during the pump in Frame.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton1));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton1));
    // SDL's own index for d-pad left is 13, so this checks a translation to the engine's layout,
    // not a copied index.
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton12));

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    Frame();
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    // The button was still pressed when the pad was detached, so unplugging alone must release it.
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton12));
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

TEST_F(SdlEvents, AltEnterIsTheWindowsSwitchAndNotAnEnterPressForTheGame) {
    Send(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    // No key-up was sent in between, so a fresh press here also shows that the Alt press was not
    // recorded as held.
    Send(Key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    // Offscreen there is no full screen to switch to.
    Send(Key(SDL_KEYDOWN, SDLK_F11));
    EXPECT_FALSE(window_->fullScreen());
}

TEST_F(SdlEvents, ClosingTheWindowAsksToQuit) {
    EXPECT_TRUE(pump_->Pump());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Pushed directly because Send discards Pump's return value, which is what turns false on a
    // quit request.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(pump_->Pump());
    EXPECT_TRUE(pump_->quitRequested());
}

TEST_F(SdlEvents, TheOffscreenWindowReportsItsSizeToTheScreen) {
    EXPECT_EQ(Screen::width(), 160);
    EXPECT_EQ(Screen::height(), 120);
    EXPECT_FALSE(Screen::fullScreen());
}

}  // namespace
}  // namespace engine
