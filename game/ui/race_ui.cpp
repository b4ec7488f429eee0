/*
 * Records what the race code asks the HUD to show, and passes the countdown and pause controls on
 * to the race manager. Each operation adds its name to calls before doing its work, so the log
 * follows the order in which the operations run.
 */
#include "game/ui/race_ui.h"

#include "game/race/race_manager.h"

namespace Velrun {

void RaceUI::Awake() { instance = this; }

void RaceUI::UpdateUIPanels() { calls.emplace_back("UpdateUIPanels"); }

void RaceUI::RefreshInRaceStandings() { calls.emplace_back("RefreshInRaceStandings"); }

void RaceUI::SetCountDownText(std::string_view value) {
    calls.emplace_back("SetCountDownText");
    countdownText = value;
}

void RaceUI::SetFinishedText(std::string_view word) {
    calls.emplace_back("SetFinishedText");
    finishedText = word;
}

void RaceUI::DisableRacePanelChildren() { calls.emplace_back("DisableRacePanelChildren"); }

void RaceUI::SetFailRace(std::string_view title, std::string_view reason) {
    calls.emplace_back("SetFailRace");
    failTitle = title;
    failReason = reason;
}

void RaceUI::SetRewardText(std::string_view currency, std::string_view vehicleUnlock, std::string_view trackUnlock) {
    calls.emplace_back("SetRewardText");
    // An amount of "2,000" becomes "You won : 2,000 Cr"; an empty argument keeps the earlier text.
    if (!currency.empty()) rewardCurrency = "You won : " + std::string(currency) + " Cr";
    if (!vehicleUnlock.empty()) rewardVehicle = "You Unlocked : " + std::string(vehicleUnlock);
    if (!trackUnlock.empty()) rewardTrack = "You Unlocked : " + std::string(trackUnlock);
}

void RaceUI::ShowRaceInfo(std::string info, float seconds, engine::Color c) {
    calls.emplace_back("ShowRaceInfo");
    StartCoroutine(RaceInfo(std::move(info), seconds, c));
}

// Adds no entry of its own to calls, since ShowRaceInfo has already logged the request. The text
// is taken by value so that the coroutine owns it.
engine::Coroutine RaceUI::RaceInfo(std::string info, float seconds, engine::Color c) {
    raceMessages.push_back({std::move(info), seconds, c});
    co_return;
}

engine::Coroutine RaceUI::ScreenFadeOut(float speed) {
    calls.emplace_back("ScreenFadeOut");
    screenFadeSpeed = speed;
    co_return;
}

void RaceUI::StartCountDown(float time) {
    calls.emplace_back("StartCountDown");
    // The request is logged even without a race manager, but then no countdown starts.
    if (RaceManager* race = RaceManager::instance.Get()) StartCoroutine(race->Countdown(time));
}

void RaceUI::PauseResume() {
    calls.emplace_back("PauseResume");
    if (RaceManager* race = RaceManager::instance.Get()) race->PauseRace();
}

}  // namespace Velrun
