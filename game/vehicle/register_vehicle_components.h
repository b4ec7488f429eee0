#pragma once
// The vehicle subsystem's component types for content files, and its synthesised
// sounds ({"asset": "Synth/<Name>"}). Call once at start-up, after the engine's own
// registrations (the synth loader takes over the "AudioClip" loader and keeps reading
// WAV files for every other path).

namespace Velrun {

void RegisterVehicleComponents();

}  // namespace Velrun
