#pragma once
// Reading the engine's value types from JSON and writing them back. Each reader
// returns what is wrong with the value (to be placed after the field's name in a
// message), or an empty text when it was read.
//
//   Vec2/3/4   [x, y, z, w] or {"x": .., "y": .., "z": .., "w": ..} (all members given)
//   Quat       {"x", "y", "z", "w"} (normalised), or Euler angles in degrees as
//              [pitch, yaw, roll] or {"euler": [pitch, yaw, roll]}
//   Color      {"r", "g", "b", "a"} with components 0..1 ("a" may be left out: 1),
//              or "#RRGGBB" / "#RRGGBBAA"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/types.h"

namespace engine {

std::string ReadJsonValue(const nlohmann::json& j, Vec2& out);
std::string ReadJsonValue(const nlohmann::json& j, Vec3& out);
std::string ReadJsonValue(const nlohmann::json& j, Vec4& out);
std::string ReadJsonValue(const nlohmann::json& j, Quat& out);
std::string ReadJsonValue(const nlohmann::json& j, Color& out);

// The forms the readers accept: arrays for vectors, {"x","y","z","w"} for rotations
// (exact, unlike Euler angles), "#RRGGBBAA" only when every component is a whole
// step of 1/255, otherwise {"r","g","b","a"}.
nlohmann::json WriteJsonValue(Vec2 v);
nlohmann::json WriteJsonValue(Vec3 v);
nlohmann::json WriteJsonValue(Vec4 v);
nlohmann::json WriteJsonValue(Quat q);
nlohmann::json WriteJsonValue(Color c);

// A short description of a JSON value for messages: 3, "text", an object, a list.
std::string DescribeJson(const nlohmann::json& j);

}  // namespace engine
