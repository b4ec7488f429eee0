// The reward of the player's finishing position: currency, and unlock flags for a
// vehicle and a track.

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/race/number_format.h"
#include "game/race/player_data.h"
#include "game/race/race_manager.h"
#include "game/ui/race_ui.h"

namespace Velrun {
namespace {

// An unlock already stored is neither written nor announced again.
bool Unlock(const std::string& key) {
    if (key.empty() || engine::Prefs().HasKey(key)) return false;
    PlayerData::Unlock(key);
    return true;
}

}  // namespace

void RaceManager::CalculateRaceRewards(int pos) {
    if (pos < 1) {
        engine::Log::Warning("RaceManager: no reward for finishing position " + std::to_string(pos) + ", which is no place");
        return;
    }
    if (raceRewards.size() < static_cast<std::size_t>(pos)) return;
    const RaceRewards& row = raceRewards[static_cast<std::size_t>(pos - 1)];
    RaceUI* ui = RaceUI::instance.Get();

    if (row.currency > 0) {
        PlayerData::AddCurrency(row.currency);
        if (ui) ui->SetRewardText(FormatN0(row.currency), "", "");
        engine::Log::Info("Reward Currency : " + std::to_string(row.currency));
    }
    if (Unlock(row.vehicleUnlock)) {
        if (ui) ui->SetRewardText("", row.vehicleUnlock, "");
        engine::Log::Info("Reward Vehicle : " + row.vehicleUnlock);
    }
    if (Unlock(row.trackUnlock)) {
        if (ui) ui->SetRewardText("", "", row.trackUnlock);
        engine::Log::Info("Reward Track : " + row.trackUnlock);
    }
}

}  // namespace Velrun
