#pragma once
// Shared by the input tests: a fixture that starts and ends every test with the input
// state reset, and entries built in code.

#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"

namespace engine::input_test {

struct InputTest : ::testing::Test {
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

inline InputAxis KeyEntry(std::string name, KeyCode positive, KeyCode negative = KeyCode::None) {
    InputAxis e;
    e.name = std::move(name);
    e.type = AxisType::Key;
    e.positiveButton = positive;
    e.negativeButton = negative;
    return e;
}

inline InputAxis JoystickEntry(std::string name, GamepadAxis axis, float deadZone = 0, bool invert = false) {
    InputAxis e;
    e.name = std::move(name);
    e.type = AxisType::JoystickAxis;
    e.axis = static_cast<int>(axis);
    e.deadZone = deadZone;
    e.sensitivity = 1;
    e.invert = invert;
    return e;
}

}  // namespace engine::input_test
