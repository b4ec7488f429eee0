/*
 * Reflects the keyboard bindings, axes as plain strings and keys as enum fields. Since key codes
 * bring no name table, KeyNames supplies one and KeyField passes each key through an int and back.
 */
#include "game/control/keyboard_input.h"

#include <array>
#include <span>
#include <string_view>

namespace Velrun {
namespace {

// Key codes have no EnumNames of their own; their input.json names serve, in value order.
std::span<const std::string_view> KeyNames() {
    // Built on the first call and then kept, since the returned span points into it.
    static const auto names = [] {
        std::array<std::string_view, engine::kKeyCodeCount> out{};
        for (int k = 0; k < engine::kKeyCodeCount; ++k) out[static_cast<std::size_t>(k)] = engine::KeyCodeName(static_cast<engine::KeyCode>(k));
        return out;
    }();
    return names;
}

void KeyField(engine::FieldVisitor& v, std::string_view name, engine::KeyCode& key) {
    int raw = static_cast<int>(key);
    v.Visit(name, engine::EnumField{raw, KeyNames()});
    // The visitor may have written raw; a number outside the key codes is dropped and the key
    // keeps its former binding.
    if (raw >= 0 && raw < engine::kKeyCodeCount) key = static_cast<engine::KeyCode>(raw);
}

}  // namespace

void KeyboardInput::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "verticalAxis", verticalAxis);
    engine::Field(v, "horizontalAxis", horizontalAxis);
    engine::Field(v, "handbrakeAxis", handbrakeAxis);
    KeyField(v, "nitroKey", nitroKey);
    KeyField(v, "respawnKey", respawnKey);
    KeyField(v, "pauseKey", pauseKey);
    KeyField(v, "switchCamera", switchCamera);
    KeyField(v, "cameraLookLEFT", cameraLookLEFT);
    KeyField(v, "cameraLookRIGHT", cameraLookRIGHT);
    KeyField(v, "cameraLookBACK", cameraLookBACK);
    engine::Field(v, "orbitYaxis", orbitYaxis);
    engine::Field(v, "orbitXaxis", orbitXaxis);
}

}  // namespace Velrun
