/*
 * Turns scripted actions into the reports that real devices would make through InputSource. The
 * constructor registers RunDue as a feeder of the shared input state, so due actions run before
 * each frame's snapshot and show in that same frame. Actions call back into the direct methods,
 * which may also be used without the timeline. Pointer and finger positions are kept here because
 * the reports need absolute positions.
 */
#include "engine/input/scripted_input.h"

#include "engine/core/time.h"
#include "engine/input/input_source.h"
#include "engine/input/input_state.h"

namespace engine {

ScriptedInput::ScriptedInput() : feederId_(TheInputState().AddFeeder([this](float dt) { RunDue(dt); })) {}

// The feeder captures this, so it must be gone before the object is.
ScriptedInput::~ScriptedInput() { TheInputState().RemoveFeeder(feederId_); }

void ScriptedInput::At(double seconds, Action action) { entries_.push_back(Entry{seconds, 0, std::move(action)}); }

// Clamping to 1 also keeps 0 free as the mark of an entry due by time.
void ScriptedInput::AtFrame(long frame, Action action) { entries_.push_back(Entry{0, frame < 1 ? 1 : frame, std::move(action)}); }

void ScriptedInput::Hold(KeyCode key, double fromSeconds, double toSeconds) {
    At(fromSeconds, [key](ScriptedInput& s) { s.Press(key); });
    // Added after the press, so if one long frame covers both times the key still goes down, then
    // up.
    At(toSeconds, [key](ScriptedInput& s) { s.Release(key); });
}

void ScriptedInput::RunDue(float unscaledDeltaSeconds) {
    clock_ += unscaledDeltaSeconds;
    ++frame_;
    // By index: an action may add entries, which may fall due this very frame.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // The epsilon absorbs rounding: five frames of 0.02f sum to slightly under 0.1, yet an
        // entry at 0.1 s must apply on the fifth.
        const bool due = e.frame > 0 ? e.frame <= frame_ : e.seconds <= clock_ + kTimeEpsilon;
        if (!due || !e.action) continue;
        // Moved out before the call, since an action that adds entries can reallocate the vector
        // and leave e dangling.
        Action action = std::move(e.action);
        e.action = nullptr;
        action(*this);
    }
    // Erasing waits until the loop ends so that indices stay valid; emptied actions mark the
    // finished entries.
    std::erase_if(entries_, [](const Entry& e) { return !e.action; });
}

void ScriptedInput::EnsureController() {
    if (!TheInputState().HasController(kControllerId)) ConnectController();
}

void ScriptedInput::Press(KeyCode key) {
    if (const int button = JoystickButtonIndex(key); button >= 0) {
        EnsureController();
        InputSource::ControllerButton(kControllerId, button, true);
    } else {
        InputSource::KeyDown(key);
    }
}

void ScriptedInput::Release(KeyCode key) {
    // Unlike Press, this does not connect a controller.
    if (const int button = JoystickButtonIndex(key); button >= 0)
        InputSource::ControllerButton(kControllerId, button, false);
    else
        InputSource::KeyUp(key);
}

void ScriptedInput::ConnectController(std::string name) { InputSource::ControllerConnected(kControllerId, std::move(name)); }

void ScriptedInput::DisconnectController() { InputSource::ControllerDisconnected(kControllerId); }

void ScriptedInput::SetAxis(GamepadAxis axis, float value) {
    EnsureController();
    InputSource::ControllerAxis(kControllerId, static_cast<int>(axis), value);
}

void ScriptedInput::MoveMouse(Vec2 delta) {
    mouse_ += delta;
    InputSource::MouseMotion(mouse_, delta);
}

void ScriptedInput::Scroll(float steps) { InputSource::MouseWheel(Vec2{0, steps}); }

void ScriptedInput::SetAcceleration(Vec3 g) { InputSource::Acceleration(g); }

void ScriptedInput::TouchBegin(int finger, Vec2 position) {
    fingers_[finger] = position;
    InputSource::TouchBegin(finger, position);
}

void ScriptedInput::TouchMove(int finger, Vec2 position) {
    fingers_[finger] = position;
    InputSource::TouchMove(finger, position);
}

void ScriptedInput::TouchEnd(int finger) {
    const auto it = fingers_.find(finger);
    // A finger that is not down reports nothing.
    if (it == fingers_.end()) return;
    InputSource::TouchEnd(finger, it->second);
    fingers_.erase(it);
}

void ScriptedInput::TouchCancel(int finger) {
    fingers_.erase(finger);
    InputSource::TouchCancel(finger);
}

}  // namespace engine
