/*
 * Checks that KeyCode values convert to names and back, and that mouse and joystick button numbers
 * map to their codes.
 */
#include "engine/input/key_code.h"

#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(KeyCode, EveryKeyReadsBackFromItsName) {
    // Needs the codes to run from 0 to kKeyCodeCount - 1 without gaps. Two codes sharing a name
    // would fail for at least one of them.
    for (int i = 0; i < kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        SCOPED_TRACE(std::string(KeyCodeName(key)));
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key);
    }
    EXPECT_EQ(KeyCodeName(KeyCode::LeftShift), "LeftShift");
    EXPECT_EQ(KeyCodeName(KeyCode::JoystickButton19), "JoystickButton19");
    // Lookup is case-sensitive, and a name that matches no key gives an empty optional, not a
    // default key.
    EXPECT_FALSE(KeyCodeFromName("leftshift").has_value());
    EXPECT_FALSE(KeyCodeFromName("").has_value());
}

TEST(KeyCode, ButtonIndicesMapToTheirKeys) {
    EXPECT_EQ(MouseButtonKey(0), KeyCode::Mouse0);
    EXPECT_EQ(MouseButtonKey(2), KeyCode::Mouse2);
    EXPECT_EQ(JoystickButtonKey(0), KeyCode::JoystickButton0);
    EXPECT_EQ(JoystickButtonKey(13), KeyCode::JoystickButton13);
    EXPECT_EQ(JoystickButtonIndex(KeyCode::JoystickButton19), 19);
    EXPECT_EQ(JoystickButtonIndex(KeyCode::Mouse0), -1);
    EXPECT_TRUE(IsMouseButton(KeyCode::Mouse4));
    EXPECT_FALSE(IsMouseButton(KeyCode::JoystickButton0));
    EXPECT_FALSE(IsJoystickButton(KeyCode::Z));
}

}  // namespace
}  // namespace engine
