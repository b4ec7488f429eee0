/*
 * Awake sets up the scene once from two static menu choices, first the sky and environment, then
 * the track. A missing sky or environment is logged and the rest goes on, so a level still gets
 * its track.
 */
#include "game/race/load_level.h"

#include <string>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/render/render_settings.h"
#include "game/app/menu_manager.h"
#include "game/race/level_selection.h"

namespace Velrun {
namespace {

// The race scene has track objects for levels 0..23; the ladder goes on to 29 by
// replaying the middle of the ladder.
constexpr int kLastTrackLevel = 23;
constexpr int kReplayFirst = 5;
constexpr int kReplayLast = 20;

void Activate(const engine::Handle<engine::GameObject>& object, const char* field) {
    if (engine::GameObject* o = object.Get()) o->SetActive(true);
    else engine::Log::Error(std::string("LoadLevel: ") + field + " is not set");
}

}  // namespace

void LoadLevel::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "Levels", Levels);
    engine::Field(v, "DayEnv", DayEnv);
    engine::Field(v, "NightEnv", NightEnv);
    engine::Field(v, "daySky", daySky);
    engine::Field(v, "nightSky", nightSky);
}

void LoadLevel::Awake() {
    // Any value other than 0 means night.
    const bool night = MenuManager::daynighttime != 0;
    const engine::AssetRef<engine::Material>& sky = night ? nightSky : daySky;
    if (sky) engine::RenderSettings::skybox = sky.asset;
    else engine::Log::Error(std::string("LoadLevel '") + name() + "': " + (night ? "nightSky" : "daySky") + " is not set; the sky stays as it is");
    if (night) Activate(NightEnv, "NightEnv");
    else Activate(DayEnv, "DayEnv");

    int level = LevelSelection::levelNo;
    // The upper bound is exclusive, hence the + 1 that lets level 20 be drawn. Only the local copy
    // changes: with levelNo 27 a track from 5 to 20 is shown, while levelNo stays 27 for the
    // unlock check at the end of the race.
    if (level > kLastTrackLevel) level = engine::GlobalRandom().Range(kReplayFirst, kReplayLast + 1);
    // The range is tested before the entry itself, since reading Levels needs a valid index.
    if (level < 0 || static_cast<std::size_t>(level) >= Levels.size() || !Levels[static_cast<std::size_t>(level)]) {
        engine::Log::Error("LoadLevel '" + name() + "': level " + std::to_string(level) + " has no track object (Levels has " +
                           std::to_string(Levels.size()) + " entries); add one per level index 0.." + std::to_string(kLastTrackLevel));
        return;
    }
    Levels[static_cast<std::size_t>(level)]->SetActive(true);
}

}  // namespace Velrun
