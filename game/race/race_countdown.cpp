// The start countdown: after the delay the numbers countdownFrom .. 1, one a second,
// then "GO!" releases the racers. Frame times are scaled, so a pause freezes it.

#include <string>

#include "engine/core/time.h"
#include "game/camera/camera_manager.h"
#include "game/race/race_manager.h"
#include "game/ui/race_ui.h"
#include "game/ui/sound_manager.h"

namespace Velrun {
namespace {

// A step ends once less than this is left of it, so that a frame landing a hair short of
// the second by float arithmetic does not wait a whole extra frame.
constexpr float kStepEndMargin = 0.01f;
constexpr float kStepSeconds = 1;
// "GO!" stays up this long.
constexpr float kGoSeconds = 1;

void SetCountdownText(std::string_view text) {
    if (RaceUI* ui = RaceUI::instance.Get()) ui->SetCountDownText(text);
}

void PlaySound(engine::AssetRef<engine::AudioClip> SoundManager::DefaultSounds::*clip) {
    if (SoundManager* sound = SoundManager::instance.Get()) sound->PlayDefaultSound((sound->defaultSounds.*clip).asset);
}

}  // namespace

engine::Coroutine RaceManager::Countdown(float delay) {
    if (_raceType == RaceType::TimeTrial) co_return;  // the time trial starts at the finish line instead

    SwitchRaceState(RaceState::Racing);
    if (CameraManager* cameras = CameraManager::instance.Get()) cameras->ActivatePlayerCamera();
    if (SoundManager* sound = SoundManager::instance.Get(); sound && sound->musicStart == SoundManager::MusicStart::BeforeCountdown)
        sound->StartMusic();

    co_await engine::WaitForSeconds{delay};

    currentCountdownTime = countdownFrom + 1;
    startCountdown = true;
    while (startCountdown) {
        co_await engine::NextFrame{};
        countdownTimer -= engine::Time::deltaTime();
        if (currentCountdownTime <= 0) {
            startCountdown = false;
            SetCountdownText("GO!");
            PlaySound(&SoundManager::DefaultSounds::startRaceSound);
            StartRace();
            co_await engine::WaitForSeconds{kGoSeconds};
            SetCountdownText("");
            co_await engine::NextFrame{};
        } else if (countdownTimer < kStepEndMargin) {
            countdownTimer = kStepSeconds;
            currentCountdownTime -= 1;
            if (currentCountdownTime > 0) {
                SetCountdownText(std::to_string(currentCountdownTime));
                PlaySound(&SoundManager::DefaultSounds::countdownSound);
            }
        }
    }
}

}  // namespace Velrun
