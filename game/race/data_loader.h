#pragma once
// DataLoader: overwrites part of the race manager's configuration with the race the
// menu chose (the preference keys PlayerVehicle, PlayerName, Laps, Opponents,
// AiDifficulty, RaceType). The race manager runs it at creation when its
// loadRacePreferences is set. Each key is read only if stored; texts are compared
// exactly, and an unknown value keeps the scene's.

#include <string>

#include "engine/core/component.h"

namespace Velrun {

class DataLoader : public engine::Component {
    ENGINE_COMPONENT(DataLoader)
public:
    std::string ResourceFolder = "PlayerVehicles/";  // where the vehicle templates are, ending in '/'

    void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "ResourceFolder", ResourceFolder); }

    void LoadRacePreferences();
};

}  // namespace Velrun
