/*
 * Checks the ghost that CreateGhostVehicle makes from the player's vehicle: its layer and tag, its
 * materials, its playback mode and its replacement by a later ghost. The tests share one path:
 * GhostScene dresses the player template, runs a frame and looks up the player, then the test
 * passes that player to CreateGhostVehicle and reads the result from activeGhostCar. Material
 * checks count on three slots, one on the body and two on the rider.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "game/replay/ghost_vehicle.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

std::shared_ptr<engine::Material> Painted(engine::Color c) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Standard"));
    m->SetColor(c);
    return m;
}

// A lone player whose template has a recorder, a one-material body and a two-material rider.
struct GhostScene {
    // configure runs after totalRacers is set, so a test's own settings have the last word.
    explicit GhostScene(const std::function<void(RaceManager&)>& configure = {})
        : scene([&](RaceManager& race) {
              race.totalRacers = 1;
              if (configure) configure(race);
          }) {
        // The template must be complete before the frame below: the player is looked up only after
        // it, and the ghost can copy only what the player carries.
        scene.playerTemplate->AddComponent<GhostVehicle>();
        auto& body = scene.playerTemplate->transform().GetChild(0)->gameObject().AddComponent<engine::MeshRenderer>();
        body.SetSharedMaterial(Painted({1, 0, 0, 1}));
        engine::GameObject& rider = scene.assets.CreateGameObject("Rider", &scene.playerTemplate->transform());
        rider.AddComponent<engine::MeshRenderer>().SetSharedMaterials({Painted({0, 1, 0, 1}), Painted({0, 0, 1, 1})});
        scene.Frames(1);
        player = scene.Player();
    }
    std::vector<engine::MeshRenderer*> Renderers(const engine::GameObject& vehicle) const {
        std::vector<engine::MeshRenderer*> out;
        vehicle.GetComponentsInChildren(out, true);
        return out;
    }
    RaceManagerScene scene;
    Statistics* player = nullptr;
};

TEST(RaceManagerGhost, GhostIsATranslucentCopyOnItsOwnLayer) {
    GhostScene g;
    g.scene.race->CreateGhostVehicle(g.player->gameObject());
    engine::GameObject* ghost = g.scene.race->activeGhostCar.Get();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->name, "Ghost");
    EXPECT_EQ(ghost->tag, "Untagged");
    EXPECT_EQ(engine::FindWithTag("Player"), &g.player->gameObject()) << "the ghost is never taken for the player";
    for (engine::Transform* part : ghost->transform().children()) EXPECT_EQ(part->gameObject().layer(), 8) << part->gameObject().name;

    const std::vector<engine::MeshRenderer*> parts = g.Renderers(*ghost);
    ASSERT_EQ(parts.size(), 2u);
    // Red, green and blue are kept and alpha becomes 0.3, with ghostAlpha left as the scene has
    // it. k runs on across renderers: the body is slot 0, the rider's two materials are slots 1
    // and 2, so the list relies on the body coming before the rider.
    const engine::Color expected[] = {{1, 0, 0, 0.3f}, {0, 1, 0, 0.3f}, {0, 0, 1, 0.3f}};
    int k = 0;
    for (engine::MeshRenderer* r : parts)
        for (int slot = 0; slot < r->materialCount(); ++slot, ++k) {
            const engine::Material& m = *r->GetSharedMaterial(slot);
            EXPECT_EQ(m.shader().name(), "Transparent/Diffuse");
            EXPECT_EQ(m.color(), expected[k]) << "slot " << k;
        }
    // An edit to a shared material would show on both vehicles, so the ghost's look has to come
    // from materials of its own.
    for (engine::MeshRenderer* r : g.Renderers(g.player->gameObject()))
        EXPECT_EQ(r->GetSharedMaterial(0)->shader().name(), "Standard") << "the player's own materials stay";
}

TEST(RaceManagerGhost, GhostTakesTheSceneShaderAndAlpha) {
    GhostScene g([](RaceManager& race) { race.ghostAlpha = 0.5f; });
    // Built-in shaders live for the whole run: the reference owns nothing.
    g.scene.race->ghostShader.asset = std::shared_ptr<const engine::Shader>(engine::Shader::Find("Unlit/Color"), [](const engine::Shader*) {});
    // The shader was assigned after the scene's first frame, so this passes only if the field is
    // read when the ghost is created.
    g.scene.race->CreateGhostVehicle(g.player->gameObject());
    for (engine::MeshRenderer* r : g.Renderers(*g.scene.race->activeGhostCar)) {
        EXPECT_EQ(r->GetSharedMaterial(0)->shader().name(), "Unlit/Color");
        EXPECT_FLOAT_EQ(r->GetSharedMaterial(0)->color().a, 0.5f);
    }
}

TEST(RaceManagerGhost, GhostMaterialReplacesEverySlot) {
    GhostScene g([](RaceManager& race) { race.useGhostMaterial = true; });
    const auto ghostLook = Painted({1, 1, 1, 0.2f});
    g.scene.race->ghostMaterial.asset = ghostLook;
    g.scene.race->CreateGhostVehicle(g.player->gameObject());
    // Without this count the loop would also pass on a ghost with no renderers; 1 body slot plus 2
    // rider slots make 3.
    int slots = 0;
    for (engine::MeshRenderer* r : g.Renderers(*g.scene.race->activeGhostCar))
        for (int slot = 0; slot < r->materialCount(); ++slot, ++slots) EXPECT_EQ(r->GetSharedMaterial(slot), ghostLook);
    EXPECT_EQ(slots, 3);
}

TEST(RaceManagerGhost, GhostMaterialSwitchWithoutMaterialIsReported) {
    engine::LogCapture log;
    GhostScene g([](RaceManager& race) { race.useGhostMaterial = true; });
    g.scene.race->CreateGhostVehicle(g.player->gameObject());
    EXPECT_TRUE(log.Contains("RaceManager: useGhostMaterial is set but ghostMaterial is not; the ghost 'Ghost' keeps its materials"));
    EXPECT_NE(g.scene.race->activeGhostCar.Get(), nullptr);
}

TEST(RaceManagerGhost, NextGhostReplacesThePreviousAndNeitherIsARacer) {
    GhostScene g;
    g.scene.race->CreateGhostVehicle(g.player->gameObject());
    g.scene.Frames(1);
    g.scene.race->CreateGhostVehicle(g.player->gameObject());
    engine::GameObject* ghost = g.scene.race->activeGhostCar.Get();
    // Lets a removal that completes with the frame finish before objects are counted; a surviving
    // first ghost would make the count 3.
    g.scene.Frames(1);
    ASSERT_NE(g.scene.race->activeGhostCar.Get(), nullptr);
    EXPECT_EQ(engine::FindObjectsOfType<GhostVehicle>().size(), 2u) << "the player's recorder and one ghost";
    EXPECT_EQ(g.scene.Racers().size(), 1u) << "the ghost takes no rank";
    const GhostVehicle& playback = *ghost->GetComponent<GhostVehicle>();
    EXPECT_TRUE(playback.play);
    EXPECT_FALSE(playback.record);
}

}  // namespace
}  // namespace Velrun::test
