#pragma once
// How every race job starts its race (the headless race, the window, screenshots, the
// render bench): the race preferences written as the menu's Play would, then the scene
// loaded.

#include <string>

#include "game/app/launch_options.h"

namespace Velrun {

// False with error set (naming the scene or the vehicle) when the race cannot start;
// scene receives the name of the scene that was loaded.
bool StartRaceScene(const LaunchOptions& options, std::string& scene, std::string& error);

// Puts the AI on the player's vehicle (once it exists) and keeps it there, for pictures
// drawn without a player at the keys. Call after every frame.
void KeepAIOnPlayer();

}  // namespace Velrun
