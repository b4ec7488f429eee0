/*
 * Hands game code the readings of the one InputState that InputSource feeds. Apart from
 * LoadConfiguration and GetTouch the calls simply forward, and the class holds no data of its own.
 * BeginFrame has to run before a frame's readings are taken, since it copies what was reported
 * since the last call into the values the getters return. The Held, Down and Up forms differ just
 * in the Edge they pass.
 */
#include "engine/input/input.h"

#include <cassert>

#include "engine/input/input_state.h"

namespace engine {

using Edge = InputState::Edge;

void Input::BeginFrame(float unscaledDeltaSeconds) { TheInputState().BeginFrame(unscaledDeltaSeconds); }
void Input::Reset() { TheInputState().Reset(); }

// SetConfiguration is reached only when the file loaded, so a failed reload leaves the running
// axes and their smoothed values alone. A successful one starts the key axes again from 0.
Result<> Input::LoadConfiguration(const std::filesystem::path& file) {
    Result<InputConfiguration> loaded = LoadInputConfiguration(file);
    if (!loaded) return *loaded.error;
    TheInputState().SetConfiguration(std::move(loaded.value));
    return {};
}
void Input::SetConfiguration(InputConfiguration config) { TheInputState().SetConfiguration(std::move(config)); }
const InputConfiguration& Input::Configuration() { return TheInputState().Configuration(); }

float Input::GetAxis(std::string_view name) { return TheInputState().Axis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return TheInputState().Axis(name, true); }
bool Input::GetButton(std::string_view name) { return TheInputState().Button(name, Edge::Held); }
bool Input::GetButtonDown(std::string_view name) { return TheInputState().Button(name, Edge::Down); }
bool Input::GetButtonUp(std::string_view name) { return TheInputState().Button(name, Edge::Up); }

bool Input::GetKey(KeyCode key) { return TheInputState().Key(key, Edge::Held); }
bool Input::GetKeyDown(KeyCode key) { return TheInputState().Key(key, Edge::Down); }
bool Input::GetKeyUp(KeyCode key) { return TheInputState().Key(key, Edge::Up); }
bool Input::anyKey() { return TheInputState().AnyKey(Edge::Held); }
bool Input::anyKeyDown() { return TheInputState().AnyKey(Edge::Down); }

Vec2 Input::mousePosition() { return TheInputState().MousePosition(); }
Vec2 Input::mouseDelta() { return TheInputState().MouseDelta(); }
Vec2 Input::mouseScrollDelta() { return TheInputState().MouseScrollDelta(); }

const std::vector<std::string>& Input::GetJoystickNames() { return TheInputState().JoystickNames(); }

Vec3 Input::acceleration() { return TheInputState().Acceleration(); }
int Input::touchCount() { return static_cast<int>(TheInputState().Touches().size()); }

Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = TheInputState().Touches();
    assert(index >= 0 && index < static_cast<int>(touches.size()));
    // With NDEBUG defined the assert is gone, and this check returns a default Touch instead of
    // reading past the list.
    if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
    return touches[static_cast<std::size_t>(index)];
}

}  // namespace engine
