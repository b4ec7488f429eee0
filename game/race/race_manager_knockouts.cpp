// Taking racers out of the race (lap knockout, elimination, running out of time),
// taking controls away, physics layers, respawning, and the clock text.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/control/player_control.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/statistics.h"
#include "game/replay/replay_manager.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/ui/race_ui.h"

namespace Velrun {
namespace {

struct KnockoutTexts {
    std::string_view title;   // fail screen, player only
    std::string_view reason;  // fail screen, player only
    std::string_view suffix;  // after the racer's name in the race message
};

KnockoutTexts TextsFor(RaceManager::RaceType type) {
    switch (type) {
        case RaceManager::RaceType::Elimination:
            return {"ELIMINATED", "You were eliminated from the race.", " eliminated."};
        case RaceManager::RaceType::LapKnockout:
            return {"KNOCKED OUT", "You were knocked out of the race.", " knocked out."};
        default:
            return {"TIMED OUT", "You ran out of time.", " timed out."};
    }
}

constexpr float kKnockoutMessageSeconds = 2;
constexpr engine::Color kWhite{1, 1, 1, 1};
// A respawned racer is set down this far above the node so that it does not start inside the road.
constexpr float kRespawnLift = 0.1f;

void ChangeLayerOfChildren(engine::Transform& parent, int layer) {
    for (engine::Transform* child : parent.children()) {
        child->gameObject().SetLayer(layer);
        ChangeLayerOfChildren(*child, layer);
    }
}

// Writes two digits at least, the sign in front of them (-1 reads "-01"), at out;
// returns the end. Racers' clocks are written every frame, hence by hand.
char* PutTwoDigits(char* out, long long value) {
    if (value >= 0 && value < 100) {  // the usual case: seconds, hundredths, most minutes
        *out++ = static_cast<char>('0' + value / 10);
        *out++ = static_cast<char>('0' + value % 10);
        return out;
    }
    if (value < 0) *out++ = '-';
    unsigned long long rest = static_cast<unsigned long long>(std::llabs(value));
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (n < 2) reversed[n++] = '0';
    while (n > 0) *out++ = reversed[--n];
    return out;
}

}  // namespace

void RaceManager::KnockoutRacer(Statistics& racer) {
    racer.knockedOut = true;
    const KnockoutTexts texts = TextsFor(_raceType);
    RaceUI* ui = RaceUI::instance.Get();

    if (racer.gameObject().CompareTag("Player")) {
        SwitchRaceState(RaceState::KnockedOut);
        racer.AIMode();
        if (ui) ui->SetFailRace(texts.title, texts.reason);
        if (ReplayManager* replay = ReplayManager::instance.Get()) replay->StopRecording();
    }
    if (showRaceInfoMessages && ui) ui->ShowRaceInfo(racer.racerDetails.racerName + std::string(texts.suffix), kKnockoutMessageSeconds, kWhite);
    ChangeLayer(racer.gameObject(), "IgnoreCollision");
    if (RankManager* ranking = RankManager::instance.Get()) ranking->RefreshRacerCount();
}

void RaceManager::CalculateEliminationTime() {
    if (!raceStarted || _raceState == RaceState::Complete) return;
    eliminationCounter -= engine::Time::deltaTime();
    if (eliminationCounter > 0) return;
    eliminationCounter = eliminationTime;

    RankManager* ranking = RankManager::instance.Get();
    if (ranking && ranking->currentRacers > 1)
        if (Statistics* last = GetLastPlace()) KnockoutRacer(*last);
    AllOpponentsEliminated();
}

Statistics* RaceManager::GetLastPlace() {
    RankManager* ranking = RankManager::instance.Get();
    if (ranking == nullptr || ranking->currentRacers < 1 ||
        static_cast<std::size_t>(ranking->currentRacers) > ranking->racerRanks.size())
        return nullptr;
    engine::GameObject* racer = ranking->racerRanks[static_cast<std::size_t>(ranking->currentRacers - 1)].racer.Get();
    return racer ? racer->GetComponent<Statistics>() : nullptr;
}

void RaceManager::AllOpponentsEliminated() {
    // Every racer that is out leaves the list at once, so that the player wins on the
    // call that takes out the last opponent.
    std::erase_if(eliminationList, [](const engine::Handle<Statistics>& racer) { return !racer || racer->knockedOut; });
    if (eliminationList.size() != 1) return;
    Statistics& survivor = *eliminationList.front();
    if (survivor.gameObject().CompareTag("Player")) survivor.FinishRace();
}

void RaceManager::DisableRacerInput(Statistics& racer) {
    engine::GameObject& vehicle = racer.gameObject();
    if (auto* player = vehicle.GetComponent<PlayerControl>()) player->SetEnabled(false);
    if (auto* ai = vehicle.GetComponent<OpponentControl>()) ai->SetEnabled(false);
    racer.finishedRace = true;
    if (auto* packageCar = vehicle.GetComponent<VehiclePhysicsCar>()) packageCar->canControl = false;
}

void RaceManager::ChangeLayer(engine::GameObject& racer, std::string_view layerName) {
    const int layer = engine::Settings().NameToLayer(layerName);
    if (layer < 0) {
        engine::Log::Error("RaceManager: the physics layer '" + std::string(layerName) + "' is not in the project's layers; '" +
                           racer.name + "' keeps its layers. Add it to the layers of project.json");
        return;
    }
    ChangeLayerOfChildren(racer.transform(), layer);
}

void RaceManager::RespawnRacer(Statistics& racer, engine::GameObject& node, float ignoreCollisionTime) {
    if (!raceStarted) return;
    StartCoroutine(Respawn(engine::Handle<Statistics>(racer), engine::Handle<engine::GameObject>(node), ignoreCollisionTime));
}

engine::Coroutine RaceManager::Respawn(engine::Handle<Statistics> racer, engine::Handle<engine::GameObject> node,
                                       float ignoreCollisionTime) {
    Statistics* stats = racer.Get();
    const engine::GameObject* target = node.Get();
    if (stats == nullptr || target == nullptr) co_return;

    if (auto* body = stats->GetComponent<engine::Rigidbody>()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
    }
    stats->transform().SetPositionAndRotation(target->transform().position() + engine::Vec3{0, kRespawnLift, 0}, target->transform().rotation());
    ChangeLayer(stats->gameObject(), "IgnoreCollision");

    co_await engine::WaitForSeconds{ignoreCollisionTime};

    // A racer knocked out meanwhile stays out of the others' way for the rest of the race.
    if (Statistics* again = racer.Get(); again && !again->knockedOut) ChangeLayer(again->gameObject(), "Default");
}

std::string RaceManager::FormatTime(float time) {
    // Beyond this the hundredths no longer fit an int; clocks never get near it (about 248 days).
    constexpr float kLimit = 2.1e7f;
    if (std::isnan(time)) time = 0;
    time = std::clamp(time, -kLimit, kLimit);
    // The conversions truncate towards zero, as trunc would; floor is that less one for
    // a negative fraction. Both values are far inside long long's range.
    const float inMinutes = time / 60.0f;
    auto minutes = static_cast<long long>(inMinutes);
    if (static_cast<float>(minutes) > inMinutes) --minutes;
    const auto seconds = static_cast<long long>(time) % 60;
    const float scaled = time * 100.0f;  // float arithmetic, as the clocks are floats
    const auto hundredths = static_cast<long long>(scaled) % 100;
    char text[80];
    char* end = PutTwoDigits(text, minutes);
    *end++ = ':';
    end = PutTwoDigits(end, seconds);
    *end++ = ':';
    end = PutTwoDigits(end, hundredths);
    return std::string(text, end);
}

}  // namespace Velrun
