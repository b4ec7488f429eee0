#pragma once
// LoadLevel: in the level ladder's race scene, switches on the track objects of the level
// being played (LevelSelection::levelNo) and the day or night look the menu chose
// (MenuManager::daynighttime): its environment objects and its sky. The track objects
// and environments are inactive in the scene; levels above the last track object replay
// a random one of levels 5..20.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"

namespace Velrun {

class LoadLevel : public engine::Component {
    ENGINE_COMPONENT(LoadLevel)
public:
    std::vector<engine::Handle<engine::GameObject>> Levels;  // one track object per level index, 0..23
    engine::Handle<engine::GameObject> DayEnv;
    engine::Handle<engine::GameObject> NightEnv;
    engine::AssetRef<engine::Material> daySky;    // skybox material of the day look
    engine::AssetRef<engine::Material> nightSky;  // skybox material of the night look

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
};

}  // namespace Velrun
