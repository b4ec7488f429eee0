#pragma once
// RaceUI: the race HUD. Stand-in until the Race presentation issue: it has the
// operations the race code calls, keeps what each would show as plain text, and logs
// the calls in order so that tests can see what the race asked for. Panels, labels,
// fades, the message queue and the per-frame refresh come with the real HUD.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/math/types.h"

namespace Velrun {

class RaceUI : public engine::Behaviour {
    ENGINE_COMPONENT(RaceUI)
public:
    struct RaceMessage {
        std::string info;
        float seconds = 0;
        engine::Color color;
    };

    static inline engine::Handle<RaceUI> instance;

    // What the screens would show now.
    std::string countdownText;
    std::string finishedText;
    std::string failTitle;
    std::string failReason;
    std::string rewardCurrency;
    std::string rewardVehicle;
    std::string rewardTrack;
    float screenFadeSpeed = 0;  // speed of the last fade-out started; 0 = none
    // Every race message sent, in order, and every call, by operation name, in order.
    std::vector<RaceMessage> raceMessages;
    std::vector<std::string> calls;

    void Awake() override;

    void UpdateUIPanels();
    void RefreshInRaceStandings();
    void SetCountDownText(std::string_view value);
    void SetFinishedText(std::string_view word);
    void DisableRacePanelChildren();
    void SetFailRace(std::string_view title, std::string_view reason);
    // Empty arguments leave their line unchanged; currency comes formatted ("2,000").
    void SetRewardText(std::string_view currency, std::string_view vehicleUnlock, std::string_view trackUnlock);
    // Starts RaceInfo on the HUD.
    void ShowRaceInfo(std::string info, float seconds, engine::Color c);
    engine::Coroutine RaceInfo(std::string info, float seconds, engine::Color c);
    engine::Coroutine ScreenFadeOut(float speed);
    // The starting-grid screen's start control: runs the race manager's countdown on the HUD.
    void StartCountDown(float time);
    // The pause button: pauses a running race, resumes a paused one.
    void PauseResume();
};

}  // namespace Velrun
