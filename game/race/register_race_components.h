#pragma once
// The race subsystem's component types, registered for content files by the name the
// files use. Called once at start-up, after the engine's own types.

namespace Velrun {

void RegisterRaceComponents();

}  // namespace Velrun
