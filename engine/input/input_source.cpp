/*
 * Passes device events on to the same InputState that Input reads from. Each call takes effect
 * there at once, but changes only live or pending data, which the next BeginFrame turns into
 * readings.
 */
#include "engine/input/input_source.h"

#include "engine/input/input_state.h"

namespace engine {

void InputSource::KeyDown(KeyCode key) { TheInputState().KeyDown(key); }
void InputSource::KeyUp(KeyCode key) { TheInputState().KeyUp(key); }
void InputSource::MouseMotion(Vec2 position, Vec2 delta) { TheInputState().MouseMotion(position, delta); }
void InputSource::MouseWheel(Vec2 steps) { TheInputState().MouseWheel(steps); }
// Has to come before the controller's button and axis events, because InputState drops events
// whose id it has not been told of.
void InputSource::ControllerConnected(int id, std::string name) { TheInputState().ControllerConnected(id, std::move(name)); }
void InputSource::ControllerDisconnected(int id) { TheInputState().ControllerDisconnected(id); }
void InputSource::ControllerButton(int id, int button, bool down) { TheInputState().ControllerButton(id, button, down); }
void InputSource::ControllerAxis(int id, int axis, float value) { TheInputState().ControllerAxis(id, axis, value); }
void InputSource::TouchBegin(int64_t finger, Vec2 position) { TheInputState().TouchBegin(finger, position); }
void InputSource::TouchMove(int64_t finger, Vec2 position) { TheInputState().TouchMove(finger, position); }
void InputSource::TouchEnd(int64_t finger, Vec2 position) { TheInputState().TouchEnd(finger, position); }
// Takes no position, unlike TouchEnd: the touch ends as Canceled at the last place reported for
// it.
void InputSource::TouchCancel(int64_t finger) { TheInputState().TouchCancel(finger); }

void InputSource::Acceleration(Vec3 g) { TheInputState().SetAcceleration(g); }

}  // namespace engine
