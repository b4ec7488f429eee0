#pragma once
// PlayerData: the player's currency balance, kept in memory for the whole run and in the
// preference store under "Currency". Every operation writes through at once.

#include <string_view>

namespace Velrun {

class PlayerData {
public:
    static inline int startingCurrency = 5000;  // the balance after a reset
    static inline int currency = 0;             // the balance in memory

    // Reads the balance; on the first run (no "Currency" stored) resets all data instead.
    static void LoadCurrency();
    static void SaveCurrency();
    // Adds to the stored balance (the in-memory one when none is stored).
    static void AddCurrency(int amount);
    // Subtracts from a positive balance, which may go below zero; the caller checks prices.
    static void DeductCurrency(int amount);
    // Deletes every stored key of the game, then starts the balance at startingCurrency.
    static void ClearData();
    // Stores 1 under key name (vehicles and tracks read "<name>Unlocked").
    static void Unlock(std::string_view name);
};

}  // namespace Velrun
