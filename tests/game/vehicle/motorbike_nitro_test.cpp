// Motorbike nitro: burning and refilling the tank, the raised top speed, the push, the
// sound and the particles.

#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicle/sound_synth.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// Runs a rig-built bike through whole physics steps and reads the nitro fields, body velocity and
// sound source afterwards. The first step performs the set-up, so values it must pick up are
// written before it and values it would overwrite after it. From then on a test requests nitro
// through usingNitro and the throttle input, and the tank level decides whether the top speed is
// raised. Expected numbers come from per-second rates times kStep, 0.02 s.
TEST(MotorbikeNitro, AFullTankBurnsInFourSecondsAndRefillsAtATenthPerSecond) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {0, 0, -1400});
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    b.enableNitro = true;
    b.usingNitro = true;
    t.Inputs(1, 0, 0);
    int burning = 0;
    // A full tank loses 0.25 × 0.02 = 0.005 per step, so about 200 steps empty it. The bound of
    // 400 ends the loop if the tank never drains, and the time check below then fails at 8 s.
    while (b.nitroCapacity > 0 && burning < 400) {
        Steps(sc.world, 1);
        ++burning;
        ASSERT_FLOAT_EQ(b.topSpeed, 170) << "the top speed is raised while burning";
    }
    EXPECT_NEAR(burning * kStep, 4, 0.021f) << "0.25 of the tank per second";
    Steps(sc.world, 50);
    EXPECT_EQ(b.nitroCapacity, 0) << "still requested: no refill";
    EXPECT_FLOAT_EQ(b.topSpeed, 150) << "an empty tank no longer raises the top speed";
    b.usingNitro = false;
    Steps(sc.world, 250);
    EXPECT_NEAR(b.nitroCapacity, 0.5f, 1e-3f) << "5 s at 0.1 per second";
    // Another 300 steps at 0.002 would bring 0.5 to 1.1, so an exact 1 shows that the refill is
    // clamped.
    Steps(sc.world, 300);
    EXPECT_EQ(b.nitroCapacity, 1) << "full after 10 s, and no further";
}

TEST(MotorbikeNitro, ARequestWithoutThrottleNeitherBurnsNorRefills) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    b.enableNitro = true;
    Steps(sc.world, 1);
    // Half full leaves room both ways: over 100 steps a burn would empty the tank and a refill
    // would reach 0.7, while a full or empty one could hide a change behind its clamp.
    b.nitroCapacity = 0.5f;
    // Written after the set-up step, which stores the top speed it finds as the configured one.
    // Set earlier, 170 would itself become the value to return to.
    b.topSpeed = 170;
    b.usingNitro = true;
    Steps(sc.world, 100);
    EXPECT_FLOAT_EQ(b.nitroCapacity, 0.5f);
    EXPECT_FLOAT_EQ(b.topSpeed, 150) << "back to the configured top speed";
}

TEST(MotorbikeNitro, NitroIsIgnoredUnlessEnabled) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    b.usingNitro = true;
    t.Inputs(1, 0, 0);
    Steps(sc.world, 100);
    EXPECT_EQ(b.nitroCapacity, 1);
    EXPECT_FLOAT_EQ(b.topSpeed, 150);
}

TEST(MotorbikeNitro, TheNitroPushIsTheSameAccelerationForEveryMass) {
    for (float mass : {150.0f, 400.0f}) {
        TestScene sc(Ground::Weightless);
        TestBike t = MakeTestBike(sc.s);
        t.body->mass = mass;
        Motorbike_Controller& b = *t.bike;
        b.controllable = true;
        b.enableNitro = true;
        b.usingNitro = true;
        // Without engine boost the nitro push is the only thing that adds speed in weightless
        // space.
        b.boost = 0;
        t.Inputs(1, 0, 0);
        Steps(sc.world, 1);
        // Replaces whatever speed the set-up step gave the body, so both masses start the measured
        // step at 20 m/s. The read-out is set to match, since 20 m/s is about 45 mph.
        t.body->SetVelocity({0, 0, 20});
        b.currentSpeed = 45;
        Steps(sc.world, 1);
        // Push first, then drag 0.01 as a divisor: (20 + 0.1) / 1.0002 is about 20.096 m/s. A push
        // applied as a plain force would give the two masses different results.
        EXPECT_NEAR(t.body->velocity().z, (20 + 5 * kStep) / (1 + 0.01f * kStep), 2e-4f) << mass << " kg";
    }
}

TEST(MotorbikeNitro, WhileNitroBurnsTheReadOutStopsAtTheNitroTopSpeedAndDropsBackAfter) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {0, 0, -1400});
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    b.enableNitro = true;
    // At 0.02 per second the tank lasts 50 s. The nitro phase below takes at most 650 steps, 13 s,
    // so it cannot run dry and lower the top speed early.
    b.nitroDepletionRate = 0.02f;  // a tank that lasts
    t.Inputs(1, 0, 0);
    for (int i = 0; i < 750 && b.currentSpeed < 150; ++i) Steps(sc.world, 1);
    ASSERT_GE(b.currentSpeed, 150);
    b.usingNitro = true;
    for (int i = 0; i < 500 && b.currentSpeed < 170; ++i) Steps(sc.world, 1);
    ASSERT_GE(b.currentSpeed, 170);
    for (int i = 0; i < 150; ++i) {
        Steps(sc.world, 1);
        ASSERT_LE(b.currentSpeed, 171);
        ASSERT_GE(b.currentSpeed, 169);
    }
    b.usingNitro = false;
    Steps(sc.world, 1);  // the top speed falls back
    EXPECT_FLOAT_EQ(b.topSpeed, 150);
    Steps(sc.world, 1);  // the limit follows and the limiter scales the speed to it
    EXPECT_NEAR(b.currentSpeed, 150, 1);
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 0) << "the limiter cut the drive";
}

TEST(MotorbikeNitro, TheNitroSoundFadesInAndOutAndParticlesFlyWhileBurning) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {}, 0, {.audio = true, .nitroParticles = 2});
    Motorbike_Controller& b = *t.bike;
    // Assigned before the first step, because set-up hands the asset to the audio source.
    b.nitroSound.asset = SoundSynth::Make("NitroWhoosh");
    b.controllable = true;
    b.enableNitro = true;
    Steps(sc.world, 1);
    engine::AudioSource& sound = *b.nitroAudioSource.Get();
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_EQ(sound.volume, 0) << "waiting silent, so that the first burn fades in";
    b.usingNitro = true;
    t.Inputs(1, 0, 0);
    Steps(sc.world, 1);
    EXPECT_TRUE(sound.isPlaying());
    // volume = lerp(volume, 1, 2 × dt), pitch = lerp(pitch, 1.5, 2 × dt).
    EXPECT_NEAR(sound.volume, 2 * kStep, 1e-5f);
    EXPECT_NEAR(sound.pitch, 1 + 0.5f * 2 * kStep, 1e-5f);
    Steps(sc.world, 49);
    // Each step keeps 0.96 of the remaining distance, so after 50 steps the volume is 1 − 0.96^50,
    // about 0.87.
    EXPECT_NEAR(sound.volume, 1 - std::pow(1 - 2 * kStep, 50.0f), 1e-4f);
    EXPECT_NEAR(sound.pitch, 1.5f - 0.5f * std::pow(1 - 2 * kStep, 50.0f), 1e-4f);
    for (engine::Transform* flame : b.nitroGroup->transform().children())
        EXPECT_EQ(flame->gameObject().GetComponent<engine::ParticleSystem>()->particleCount(), 50) << "one particle per step";
    b.usingNitro = false;
    Steps(sc.world, 100);
    EXPECT_TRUE(sound.isPlaying()) << "faded, not stopped";
    // The fade-out starts from that 0.87 and keeps 0.96 of it per step, which leaves about 0.015
    // after 100 steps.
    EXPECT_NEAR(sound.volume, (1 - std::pow(1 - 2 * kStep, 50.0f)) * std::pow(1 - 2 * kStep, 100.0f), 1e-4f);
    EXPECT_LT(sound.pitch, 1.1f);
}

}  // namespace
}  // namespace Velrun::test
