#pragma once
// The racer-control subsystem's component types, registered for content files by the
// name the files use. Called once at start-up, after the engine's own types.

namespace Velrun {

void RegisterControlComponents();

}  // namespace Velrun
