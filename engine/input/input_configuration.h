#pragma once
// The input configuration, content/input.json: the named axes and buttons game code
// reads through Input. Comments (// and /* */) are allowed.
//
//     {
//       "axes": [
//         { "name": "Horizontal", "type": "key",
//           "negativeButton": "LeftArrow", "positiveButton": "RightArrow",
//           "altNegativeButton": "A", "altPositiveButton": "D",
//           "gravity": 3, "sensitivity": 3, "snap": true },
//         { "name": "Horizontal", "type": "joystickAxis", "axis": 0, "deadZone": 0.2 },
//         { "name": "Mouse X", "type": "mouseMovement", "axis": 0, "sensitivity": 0.1 }
//       ]
//     }
//
// Every entry needs "name" and "type" ("key", "mouseMovement" or "joystickAxis").
//   key            positiveButton, negativeButton, altPositiveButton, altNegativeButton
//                  (key names of key_code.h; at least one), gravity, sensitivity (units/s,
//                  default 1000 = at once), snap, invert
//   mouseMovement  axis (required: 0 X, 1 Y, 2 scroll wheel), sensitivity (default 1), invert
//   joystickAxis   axis (required: 0..5 of gamepad_layout.h), deadZone (0..1, default 0),
//                  sensitivity (default 1), invert
// snap and invert default to false. Unknown fields, and fields that do not apply to the
// entry's type, are errors, so that a misspelt or misplaced one is not silently ignored.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/input/input_axis.h"

namespace engine {

struct InputConfiguration {
    std::vector<InputAxis> axes;  // in file order; that order breaks ties between shared names
};

Result<InputConfiguration> LoadInputConfiguration(const std::filesystem::path& file);
// The same from text already in memory; file names it in messages.
Result<InputConfiguration> ParseInputConfiguration(std::string file, std::string text);

}  // namespace engine
