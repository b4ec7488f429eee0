// Car_Controller's sound: the engine loop and the nitro hiss set up at the first frame,
// the engine's pitch while reversing, the nitro fading in, and crash sounds on impact.

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/ui/sound_manager.h"
#include "game/vehicle/sound_synth.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// A test car on flat ground with an engine and a nitro source and their clips.
struct SoundCar : TestScene {
    TestCar t;
    engine::AudioSource* engineSource = nullptr;
    engine::AudioSource* nitroSource = nullptr;

    explicit SoundCar(engine::Vec3 at = {0, 0, -1000}) {
        t = BuildTestCar(s, at);
        engineSource = &s.CreateGameObject("Engine", &t.root->transform()).AddComponent<engine::AudioSource>();
        nitroSource = &s.CreateGameObject("Nitro", &t.root->transform()).AddComponent<engine::AudioSource>();
        Car_Controller& car = *t.car;
        car.engineAudioSource = engineSource;
        car.nitroAudioSource = nitroSource;
        car.engineSound.asset = SoundSynth::Make("EngineMid");
        car.nitroSound.asset = SoundSynth::Make("NitroWhoosh");
        world.Tick(kStep);
    }
};

TEST(CarSound, EngineLoopsIn3DAndTheNitroHissWaitsSilentForTheFirstBurn) {
    SoundCar c;
    EXPECT_EQ(c.engineSource->clip.get(), c.t.car->engineSound.get());
    EXPECT_TRUE(c.engineSource->loop);
    EXPECT_FLOAT_EQ(c.engineSource->spatialBlend, 1);
    EXPECT_FLOAT_EQ(c.engineSource->minDistance, 3);
    EXPECT_TRUE(c.engineSource->isPlaying());
    EXPECT_EQ(c.nitroSource->clip.get(), c.t.car->nitroSound.get());
    EXPECT_TRUE(c.nitroSource->loop);
    EXPECT_FLOAT_EQ(c.nitroSource->spatialBlend, 1);
    EXPECT_FALSE(c.nitroSource->isPlaying());
    EXPECT_FLOAT_EQ(c.nitroSource->volume, 0);

    // The first burn fades the hiss in over about a second, as every later one does.
    c.t.car->enableNitro = true;
    c.t.car->usingNitro = true;
    c.t.car->motorInput = 1;
    c.world.RunFor(0.1f, kStep);
    EXPECT_TRUE(c.nitroSource->isPlaying());
    EXPECT_GT(c.nitroSource->volume, 0.1f);
    EXPECT_LT(c.nitroSource->volume, 0.4f);
    c.world.RunFor(1.5f, kStep);
    EXPECT_GT(c.nitroSource->volume, 0.9f);
    EXPECT_GT(c.t.car->topSpeed, 150) << "burning raises the top speed";
}

TEST(CarSound, EnginePitchStaysAtTheTopOfFirstGearWhileReversingFast) {
    SoundCar c({0, 0, 1000});
    c.t.car->brakeInput = 1;
    c.world.RunFor(14, kStep);  // backwards, past first gear's 25 mph
    ASSERT_TRUE(c.t.car->reversing);
    ASSERT_GT(c.t.car->currentSpeed, 50);
    EXPECT_EQ(c.t.car->currentGear, 1) << "no upshift while the wheels turn backwards";
    EXPECT_NEAR(c.engineSource->pitch, 2, 1e-4f);
    EXPECT_NEAR(c.engineSource->volume, 0.75f, 1e-4f) << "no throttle";
}

TEST(CarSound, ImpactsAbove5MetresPerSecondPlayACrashSoundPerContactPoint) {
    TestScene scene;
    engine::World& world = scene.world;
    engine::Scene& s = scene.s;
    SoundManager& sounds = s.CreateGameObject("Sound Manager").AddComponent<SoundManager>();
    engine::GameObject& wall = s.CreateGameObject("Wall");
    wall.transform().SetPosition({0, 1, 20});
    wall.AddComponent<engine::BoxCollider>().size = {20, 2, 1};
    TestCar t = BuildTestCar(s);
    t.car->_speedUnit = Car_Controller::SpeedUnit::KPH;
    t.car->crashSounds = {{"", SoundSynth::Make("CrashThump1")}, {"", SoundSynth::Make("CrashThump2")}};
    world.RunFor(0.5f, kStep);
    t.rb->SetVelocity({0, 0, 15});
    float readOut = 0;  // the speed read-out when the contact began
    for (int i = 0; i < 150 && sounds.playedClips.empty(); ++i) {
        readOut = t.car->currentSpeed;
        world.Tick(kStep);
    }
    ASSERT_FALSE(sounds.playedClips.empty()) << "the car hit the wall";
    ASSERT_GT(readOut, 40);
    const float volume = engine::Mathf::InverseLerp(5, 100, readOut);
    for (const SoundManager::PlayedClip& played : sounds.playedClips) {
        EXPECT_TRUE(played.clip == t.car->crashSounds[0].asset || played.clip == t.car->crashSounds[1].asset);
        EXPECT_FLOAT_EQ(played.volume, volume);
        EXPECT_FLOAT_EQ(played.minDistance, 1);
        EXPECT_NEAR(played.position.z, 19.5f, 0.3f) << "at the contact";
    }
}

}  // namespace
}  // namespace Velrun::test
