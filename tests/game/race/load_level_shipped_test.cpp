// LoadLevel in the shipped ladder scene: the level being played, and no other, has its
// track built before the race manager looks for the route, the containers, the grid and
// the time-trial start, under the day or night look the menu chose (its light, ambient
// light and sky).

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "game/race/load_level.h"
#include "game/race/race_manager.h"
#include "game/race/track/environment_lighting.h"
#include "tests/game/race/track/shipped_scene.h"

namespace Velrun::test {
namespace {

float Brightness(engine::Color c, float intensity = 1) { return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * intensity; }

bool SameColour(engine::Color a, engine::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class ShippedLoadLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ShippedLoadLevel, BuildsOnlyTheChosenLevelBeforeTheRaceManagerLooksAndShowsTheChosenLook) {
    const auto [level, daynight] = GetParam();
    ShippedScene s("Race", level, daynight);
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    EXPECT_TRUE(s.problems.empty()) << Joined(s.problems);
    auto* loader = s.scene().FindObjectOfType<LoadLevel>();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->Levels.size(), 24u);

    // Exactly level k's track exists: the other levels' builders never ran.
    engine::GameObject& chosen = *loader->Levels[static_cast<std::size_t>(level)];
    for (std::size_t k = 0; k < loader->Levels.size(); ++k) {
        engine::GameObject& track = *loader->Levels[k];
        EXPECT_EQ(track.activeSelf(), static_cast<int>(k) == level) << track.name;
        if (static_cast<int>(k) != level) {
            EXPECT_EQ(track.transform().childCount(), 0) << track.name << " was built too";
        }
    }
    EXPECT_GT(chosen.transform().childCount(), 0);

    // What the race manager found when it was created is level k's.
    RaceManager* race = RaceManager::instance.Get();
    ASSERT_NE(race, nullptr);
    for (engine::GameObject* found : {race->pathContainer.Get(), race->spawnpointContainer.Get(), race->checkpointContainer.Get(),
                                      race->timeTrialStartPoint.Get()}) {
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->transform().IsChildOf(chosen.transform())) << found->name << " is not level " << level << "'s";
    }
    EXPECT_GE(race->spawnpointContainer->transform().childCount(), race->totalRacers);

    // The chosen look, and only it, lights the scene.
    const bool night = daynight != 0;
    engine::GameObject& shown = night ? *loader->NightEnv : *loader->DayEnv;
    engine::GameObject& hidden = night ? *loader->DayEnv : *loader->NightEnv;
    EXPECT_TRUE(shown.activeInHierarchy());
    EXPECT_FALSE(hidden.activeInHierarchy());
    const auto* look = shown.GetComponent<EnvironmentLighting>();
    const auto* light = shown.GetComponent<engine::Light>();
    ASSERT_NE(look, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->isActiveAndEnabled());
    EXPECT_EQ(light->type, engine::Light::LightType::Directional);
    EXPECT_TRUE(SameColour(light->color, look->lightColor));
    EXPECT_EQ(light->intensity, look->lightIntensity);
    EXPECT_EQ(engine::RenderSettings::sun.Get(), light);
    EXPECT_TRUE(SameColour(engine::RenderSettings::ambientLight, look->ambientLight));
    ASSERT_NE(engine::RenderSettings::skybox, nullptr);
    EXPECT_EQ(engine::RenderSettings::skybox, (night ? loader->nightSky : loader->daySky).asset);
    EXPECT_EQ(engine::RenderSettings::skybox->GetFloat("_Stars"), night ? 1.0f : 0.0f) << "the sky's look";

    // Night is darker than day in its light and in its ambient.
    const auto* other = hidden.GetComponent<EnvironmentLighting>();
    ASSERT_NE(other, nullptr);
    const EnvironmentLighting& day = night ? *other : *look;
    const EnvironmentLighting& dark = night ? *look : *other;
    EXPECT_GT(Brightness(day.lightColor, day.lightIntensity), 1.5f * Brightness(dark.lightColor, dark.lightIntensity));
    EXPECT_GT(Brightness(day.ambientLight), 1.5f * Brightness(dark.ambientLight));
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLoadLevel, ::testing::Combine(::testing::Values(0, 11, 23), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Night" : "Day");
                         });

}  // namespace
}  // namespace Velrun::test
