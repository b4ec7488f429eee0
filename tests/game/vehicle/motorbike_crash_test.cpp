// Motorbike crash sounds: one per contact point of an impact above 5 m/s, louder with
// speed, through the scene's sound manager.

#include <gtest/gtest.h>

#include <set>

#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "game/ui/sound_manager.h"
#include "game/vehicle/sound_synth.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// A bike in a scene whose sound manager and crash clips can each be left out. The closing step
// lets the bike's set-up run, after which the tests either hand it made-up collisions directly or
// drive it into a real one.
struct Scenario : TestScene {
    // Stays null when the scenario is built without a sound manager, so only tests that ask for
    // one may follow it.
    SoundManager* sounds = nullptr;
    TestBike t;

    explicit Scenario(bool soundManager = true, bool clips = true) {
        if (soundManager) sounds = &s.CreateGameObject("Sound Manager").AddComponent<SoundManager>();
        t = MakeTestBike(s, {0, 0, -100});
        if (clips)
            for (const char* name : {"CrashThump1", "CrashThump2", "CrashThump3"}) t.bike->crashSounds.push_back({name, SoundSynth::Make(name)});
        Steps(world, 1);
    }
};

// The direction (3, 0, -4) has length 5, so after normalizing, the relative velocity's magnitude
// is the speed asked for: 5 gives back (3, 0, -4). Contacts lie at x = 0, 1, 2 and so on, which
// lets a test match each sound to its point.
engine::Collision Impact(float relativeSpeed, int contacts) {
    engine::Collision c;
    c.relativeVelocity = engine::Normalized(engine::Vec3(3, 0, -4)) * relativeSpeed;
    for (int i = 0; i < contacts; ++i) c.contacts.push_back({{static_cast<float>(i), 0.5f, -99}, {0, 0, -1}});
    return c;
}

TEST(MotorbikeCrash, ImpactsAboveFiveMetresPerSecondSoundOncePerContactPoint) {
    struct Case {
        float relativeSpeed;  // m/s
        int contacts;
        std::size_t sounds;
    };
    // The table puts 5.0 on the sounding side, while 4.9 stays silent however many contacts there
    // are. An impact without contacts is silent at any speed because the contacts are what is
    // counted.
    const Case cases[] = {{4.9f, 1, 0}, {4.9f, 3, 0}, {5.0f, 1, 1}, {12, 3, 3}, {40, 1, 1}, {40, 0, 0}};
    for (const Case& c : cases) {
        Scenario sc;
        // The bike's read-out is the same in each row, so the difference between silence and sound
        // comes from the impact's relative speed.
        sc.t.bike->currentSpeed = 60;
        sc.t.bike->OnCollisionEnter(Impact(c.relativeSpeed, c.contacts));
        ASSERT_EQ(sc.sounds->playedClips.size(), c.sounds) << c.relativeSpeed << " m/s, " << c.contacts << " contacts";
        for (std::size_t i = 0; i < c.sounds; ++i) {
            const SoundManager::PlayedClip& played = sc.sounds->playedClips[i];
            EXPECT_EQ(played.position, engine::Vec3(static_cast<float>(i), 0.5f, -99)) << "at its contact point";
            EXPECT_FLOAT_EQ(played.minDistance, 1);
            bool known = false;
            // Which clip is drawn is left open, so only membership is checked, by comparing the
            // asset itself rather than its name.
            for (const auto& clip : sc.t.bike->crashSounds) known = known || clip.asset == played.clip;
            EXPECT_TRUE(known) << "one of the bike's crash sounds";
        }
    }
}

TEST(MotorbikeCrash, CrashVolumeRampsFromFiveToAHundred) {
    // Volume is (speed - 5) / 95 clamped to 0..1: 52.5 gives 47.5 / 95 = 0.5 and 81 gives 76 / 95
    // = 0.8. At 5 or less a clip is still recorded, with volume 0.
    const std::pair<float, float> cases[] = {{0, 0}, {5, 0}, {52.5f, 0.5f}, {81, 0.8f}, {100, 1}, {170, 1}};
    for (const auto& [speed, volume] : cases) {
        Scenario sc;
        sc.t.bike->currentSpeed = speed;
        sc.t.bike->OnCollisionEnter(Impact(20, 1));
        ASSERT_EQ(sc.sounds->playedClips.size(), 1u);
        EXPECT_NEAR(sc.sounds->playedClips[0].volume, volume, 1e-5f) << "at " << speed;
    }
}

TEST(MotorbikeCrash, EachContactDrawsItsOwnClip) {
    Scenario sc;
    sc.t.bike->OnCollisionEnter(Impact(20, 24));
    std::set<const engine::AudioClip*> distinct;
    for (const auto& played : sc.sounds->playedClips) distinct.insert(played.clip.get());
    // One draw shared by the whole impact would leave a single entry in the set. If the three
    // clips are equally likely, 24 separate draws all agreeing has a chance of 1 in 3^23.
    EXPECT_GE(distinct.size(), 2u) << "24 draws from three clips";
}

TEST(MotorbikeCrash, NoSoundManagerOrNoClipsMeansSilence) {
    {
        Scenario sc(false);
        sc.t.bike->OnCollisionEnter(Impact(20, 2));  // nothing to play it on; no harm
        EXPECT_EQ(SoundManager::instance.Get(), nullptr);
    }
    Scenario sc(true, false);
    sc.t.bike->OnCollisionEnter(Impact(20, 2));
    EXPECT_TRUE(sc.sounds->playedClips.empty());
}

TEST(MotorbikeCrash, RidingIntoAWallMakesACrashSound) {
    Scenario sc;
    engine::GameObject& wall = sc.s.CreateGameObject("Wall");
    wall.transform().SetPosition({0, 1, -60});
    wall.SetLayer(engine::Settings().NameToLayer("Track"));
    wall.AddComponent<engine::BoxCollider>().size = {20, 2, 1};
    TestBike& t = sc.t;
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    for (int i = 0; i < 400 && sc.sounds->playedClips.empty(); ++i) Steps(sc.world, 1);
    ASSERT_FALSE(sc.sounds->playedClips.empty()) << "the bike hit the wall";
    EXPECT_GT(sc.sounds->playedClips[0].volume, 0) << "it was going faster than 5 mph";
    // The wall is 1 m thick and centred on z = -60, so the side facing the bike is at -60.5.
    EXPECT_NEAR(sc.sounds->playedClips[0].position.z, -60.5f, 0.6f) << "at the wall's face";
}

}  // namespace
}  // namespace Velrun::test
