#pragma once
// Every game component type, by subsystem, so that scene and prefab files can name them.

namespace Velrun {

void RegisterGameComponents();

}  // namespace Velrun
