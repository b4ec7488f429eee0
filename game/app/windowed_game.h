#pragma once
// The game in its window: a race on the default track (or the one the race flags ask
// for) that the player drives with keyboard or gamepad against the AI, with sound.
// Escape pauses (the player's controls), F11 and Alt+Enter switch to full screen and
// back, closing the window quits. With no display to open a window on it says so on
// stderr and runs the same race headless instead.

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "game/app/launch_options.h"

namespace Velrun {

// A window of the chosen size with the GL renderer started on it; null with the reason
// in error when there is no display (or, offscreen, no software GL) to draw with.
std::unique_ptr<engine::Window> OpenGameWindow(const ViewChoice& view, bool offscreen, std::string& error);

// Process exit status: 0 the window was closed, or as RunHeadlessRace when it fell back;
// 2 bad arguments or content.
int RunWindowedGame(engine::World& world, const LaunchOptions& options);

}  // namespace Velrun
