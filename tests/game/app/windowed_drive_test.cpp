// The windowed game driven as a player drives it: key presses go in as SDL events
// through the frame loop (offscreen), the player's vehicle answers the Up arrow, and
// Escape pauses the race and resumes it.

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/vector_math.h"
#include "engine/platform/frame_loop.h"
#include "game/app/race_scene_start.h"
#include "game/race/race_manager.h"
#include "tests/game/app/offscreen_race.h"

namespace Velrun::test {
namespace {

using WindowedDrive = OffscreenRace;

constexpr float kFrameTime = 1.0f / 60;  // s

void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A tap: pressed for one frame, released the next.
void Tap(engine::FrameLoop& loop, const engine::FrameLoopOptions& oneFrame, SDL_Keycode key) {
    PushKey(key, true);
    loop.Run(oneFrame);
    PushKey(key, false);
    loop.Run(oneFrame);
}

TEST_F(WindowedDrive, TheUpArrowDrivesThePlayerForwardAndEscapePausesAndResumesTheRace) {
    LaunchOptions options;
    options.scene = "HarbourLoop";
    options.race.opponents = 1;
    options.race.laps = 1;
    std::string scene, error;
    ASSERT_TRUE(StartRaceScene(options, scene, error)) << error;

    engine::FrameLoop loop(world_, *window_);
    const auto frames = [](long n) {
        engine::FrameLoopOptions o;
        o.fixedFrameTime = kFrameTime;
        o.maxFrames = n;
        return o;
    };
    RaceManager* race = RaceManager::instance.Get();
    ASSERT_NE(race, nullptr);
    // Through the countdown with no key down, and two seconds more: the player stays put.
    long waited = 0;
    for (; waited < 60 * 20 && !race->raceStarted; waited += 10) loop.Run(frames(10));
    ASSERT_TRUE(race->raceStarted) << "the race did not start within 20 s";
    engine::GameObject* player = engine::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const engine::Vec3 grid = player->transform().position();
    const engine::Vec3 ahead = player->transform().forward();
    loop.Run(frames(120));
    EXPECT_LT(engine::Distance(player->transform().position(), grid), 1.0f) << "moved with no key down";

    // Four seconds of full throttle.
    PushKey(SDLK_UP, true);
    loop.Run(frames(240));
    const engine::Vec3 afterThrottle = player->transform().position();
    EXPECT_GT(engine::Dot(afterThrottle - grid, ahead), 15.0f) << "the Up arrow did not drive the vehicle forward";

    // Escape pauses: the clock and the vehicle stand still, the key held or not.
    Tap(loop, frames(1), SDLK_ESCAPE);
    EXPECT_EQ(race->_raceState, RaceManager::RaceState::Paused);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const engine::Vec3 paused = player->transform().position();
    const float raceClock = engine::Time::time();
    loop.Run(frames(60));
    EXPECT_EQ(player->transform().position(), paused);
    EXPECT_EQ(engine::Time::time(), raceClock);

    // Escape again resumes where it stopped, and the throttle still drives.
    Tap(loop, frames(1), SDLK_ESCAPE);
    EXPECT_EQ(race->_raceState, RaceManager::RaceState::Racing);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    loop.Run(frames(60));
    EXPECT_GT(engine::Dot(player->transform().position() - paused, ahead), 2.0f);
}

}  // namespace
}  // namespace Velrun::test
