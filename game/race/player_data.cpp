/*
 * Balance changes are made in the static field and then saved to the preference store.
 */
#include "game/race/player_data.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace Velrun {

void PlayerData::LoadCurrency() {
    if (!engine::Prefs().HasKey("Currency")) ClearData();
    else currency = engine::Prefs().GetInt("Currency", currency);
}

void PlayerData::SaveCurrency() { engine::Prefs().SetInt("Currency", currency); }

void PlayerData::AddCurrency(int amount) {
    // Starts from the stored balance, so it is also right before LoadCurrency has run.
    currency = engine::Prefs().GetInt("Currency", currency) + amount;
    SaveCurrency();
}

void PlayerData::DeductCurrency(int amount) {
    if (currency > 0) currency -= amount;
    SaveCurrency();
}

void PlayerData::ClearData() {
    // This wipes unlocks and settings too, so the balance must be saved after it.
    engine::Prefs().DeleteAll();
    currency = startingCurrency;
    SaveCurrency();
    engine::Log::Info("Player data has been reset.");
}

void PlayerData::Unlock(std::string_view name) { engine::Prefs().SetInt(name, 1); }

}  // namespace Velrun
