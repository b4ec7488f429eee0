#include "game/race/data_loader.h"

#include <climits>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/race/race_manager.h"

namespace Velrun {
namespace {

// The enumeration value whose name is text exactly, if any.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
    static constexpr auto names = EnumNames(E{});
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

// Keys the menu wrote with another type read as the caller's default; two different
// defaults tell such a key apart from a stored value.
bool HoldsInt(const engine::PreferenceStore& prefs, std::string_view key) {
    return prefs.GetInt(key, 0) == prefs.GetInt(key, 1);
}
bool HoldsText(const engine::PreferenceStore& prefs, std::string_view key) {
    return prefs.GetString(key, "0") == prefs.GetString(key, "1");
}

// Whether key is stored with the type the race reads; a key of another type is
// reported and skipped.
bool Readable(const engine::PreferenceStore& prefs, std::string_view key, bool wantsInt) {
    if (!prefs.HasKey(key)) return false;
    if (wantsInt ? HoldsInt(prefs, key) : HoldsText(prefs, key)) return true;
    engine::Log::Warning("DataLoader: the preference '" + std::string(key) + "' is not stored as " +
                         (wantsInt ? "an integer" : "a text") + "; the scene's value stays");
    return false;
}

}  // namespace

void DataLoader::LoadRacePreferences() {
    RaceManager* race = RaceManager::instance.Get();
    if (race == nullptr) {
        engine::Log::Error("DataLoader '" + name() + "': no race manager to load the race preferences into");
        return;
    }
    engine::PreferenceStore& prefs = engine::Prefs();

    if (Readable(prefs, "PlayerVehicle", false)) {
        const std::string vehicle = prefs.GetString("PlayerVehicle");
        engine::Log::Info("Loading Player Vehicle : " + vehicle);
        // A name that is no template leaves no player vehicle; spawning reports it.
        race->playerCar = engine::Resources::Load<engine::GameObject>(ResourceFolder + vehicle);
    }
    if (Readable(prefs, "PlayerName", false)) {
        const std::string playerName = prefs.GetString("PlayerName");
        engine::Log::Info("Loading Player Name : " + playerName);
        if (!playerName.empty()) race->playerName = playerName;
    }
    if (Readable(prefs, "Laps", true)) {
        race->totalLaps = prefs.GetInt("Laps");
        engine::Log::Info("Loading Laps : " + std::to_string(race->totalLaps));
    }
    if (Readable(prefs, "Opponents", true)) {
        const int opponents = prefs.GetInt("Opponents");
        race->totalRacers = opponents == INT_MAX ? INT_MAX : opponents + 1;  // the player too
        engine::Log::Info("Loading Racers : " + std::to_string(race->totalRacers));
    }
    if (Readable(prefs, "AiDifficulty", false)) {
        using AiDifficulty = RaceManager::AiDifficulty;
        const std::optional<AiDifficulty> difficulty = ParseEnum<AiDifficulty>(prefs.GetString("AiDifficulty"));
        if (difficulty && *difficulty != AiDifficulty::Custom) {
            race->aiDifficulty = *difficulty;
            engine::Log::Info("Loading AI Difficulty : " + std::string(engine::EnumName(*difficulty)));
        }
    }
    if (Readable(prefs, "RaceType", false)) {
        const std::string text = prefs.GetString("RaceType");
        if (text.empty()) {
            engine::Log::Warning("Race type was not loaded");
        } else if (const std::optional<RaceManager::RaceType> type = ParseEnum<RaceManager::RaceType>(text)) {
            race->_raceType = *type;
            engine::Log::Info("Loading Race Type : " + std::string(engine::EnumName(*type)));
        }
    }
}

}  // namespace Velrun
