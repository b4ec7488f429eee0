/*
 * Checks how particles are emitted, moved, aged and seeded, by driving particle systems in two
 * ways: directly with Emit and Simulate, or through the world's clock with RunFor and Tick. The
 * fixture builds each system on an inactive object and activates it only after its settings are in
 * place. Quiet systems do not play on waking, so their counts depend on the explicit calls alone.
 * The last test leaves simulation aside and walks the reflected fields with a visitor that records
 * their dotted names.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/render/particle_system.h"

namespace engine::test {
namespace {

// A magnitude only; the gravity test applies the downward sign and the modifier itself.
constexpr float kGravity = 9.81f;

// GoogleTest builds a new fixture for each test, so every test starts with its own empty world.
class ParticleSystemTest : public ::testing::Test {
protected:
    // A live system with long-lived particles, set up before it wakes (so playOnAwake
    // sees the settings).
    ParticleSystem& Make(const std::function<void(ParticleSystem&)>& configure = {}) {
        GameObject& go = world.activeScene().CreateGameObject("Sparks");
        // Adding the component to an active object would let it wake with default settings, so the
        // object stays inactive until configure has run.
        go.SetActive(false);
        auto& system = go.AddComponent<ParticleSystem>();
        // This outlasts the longest run in these tests, so counts show emission alone. It is set
        // before configure, which lets a test choose a shorter lifetime.
        system.main.startLifetime = 100;
        if (configure) configure(system);
        go.SetActive(true);
        return system;
    }
    // A system that emits only when asked.
    ParticleSystem& MakeQuiet(const std::function<void(ParticleSystem&)>& configure = {}) {
        return Make([&](ParticleSystem& s) {
            s.main.playOnAwake = false;
            // A default-constructed std::function is empty, and calling it would throw, hence the
            // test before the call.
            if (configure) configure(s);
        });
    }

    World world;
};

TEST_F(ParticleSystemTest, EmitSpawnsTheCountUpToMaxParticles) {
    ParticleSystem& system = MakeQuiet([](ParticleSystem& s) { s.main.maxParticles = 5; });
    system.Emit(3);
    EXPECT_EQ(system.particleCount(), 3);
    // Three are alive and the cap is 5, so only two of these four are spawned. The negative count
    // further down neither adds nor removes any.
    system.Emit(4);
    EXPECT_EQ(system.particleCount(), 5);
    system.Emit(-1);
    EXPECT_EQ(system.particleCount(), 5);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& system = MakeQuiet([](ParticleSystem& s) { s.main.startLifetime = {0.5f, 1.5f}; });
    system.Emit(50);
    for (const Particle& p : system.particles()) {
        EXPECT_GE(p.startLifetime, 0.5f);
        EXPECT_LE(p.startLifetime, 1.5f);
        EXPECT_EQ(p.remainingLifetime, p.startLifetime);
    }
    // The shortest possible lifetime is 0.5 s, so at 0.49 s all fifty must still be alive.
    system.Simulate(0.49f);
    EXPECT_EQ(system.particleCount(), 50);
    for (const Particle& p : system.particles()) EXPECT_NEAR(p.remainingLifetime, p.startLifetime - 0.49f, 1e-5f);
    // The total is now 0.99 s, about the middle of the 0.5 to 1.5 range, so some of the fifty have
    // died and others have not.
    system.Simulate(0.5f);
    EXPECT_GT(system.particleCount(), 0);
    EXPECT_LT(system.particleCount(), 50);
    for (const Particle& p : system.particles()) EXPECT_GT(p.remainingLifetime, 0);
    // The total of 1.51 s is past the longest possible lifetime.
    system.Simulate(0.52f);
    EXPECT_EQ(system.particleCount(), 0);
}

TEST_F(ParticleSystemTest, GravityAcceleratesParticlesStepByStep) {
    ParticleSystem& system = MakeQuiet([](ParticleSystem& s) {
        // With no speed and no radius the particle starts at rest exactly on the transform, so
        // gravity is the only thing that moves it.
        s.main.startSpeed = 0;
        s.main.gravityModifier = 2;
        s.shape.radius = 0;
        s.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    });
    system.transform().SetPosition({0, 10, 0});
    system.Emit(1);
    const float dt = 0.1f;
    for (int i = 0; i < 10; ++i) system.Simulate(dt);
    const Particle& p = system.particles()[0];
    // Velocity first, then position, each step: the drop is g·dt²·(1 + 2 + ... + 10).
    EXPECT_NEAR(p.velocity.y, -2 * kGravity * 1.0f, 1e-3f);
    // Ten steps of 0.1 s drop it 2 * 9.81 * 0.01 * 55 = 10.791, to y = -0.791. The continuous
    // formula would give a drop of only 9.81, so the tolerance tells the two apart.
    EXPECT_NEAR(p.position.y, 10 - 2 * kGravity * dt * dt * 55, 1e-3f);
    EXPECT_NEAR(p.position.x, 0, 1e-5f);
    EXPECT_NEAR(p.position.z, 0, 1e-5f);
}

TEST_F(ParticleSystemTest, ParticlesLeaveAlongTheTransformsForward) {
    ParticleSystem& system = MakeQuiet([](ParticleSystem& s) {
        s.main.startSpeed = 4;
        s.main.simulationSpace = ParticleSystem::SimulationSpace::World;
        // Zero angle and zero radius shrink the shape to a single ray, which leaves no randomness
        // in position or direction.
        s.shape.angle = 0;
        s.shape.radius = 0;
    });
    system.transform().SetPositionAndRotation({1, 2, 3}, Euler(0, 90, 0));  // facing +X
    system.Emit(1);
    system.Simulate(0.5f);
    const Particle& p = system.particles()[0];
    EXPECT_NEAR(Distance(p.velocity, {4, 0, 0}), 0, 1e-4f);
    // Half a second at speed 4 covers 2 units along +X, from (1, 2, 3) to (3, 2, 3).
    EXPECT_NEAR(Distance(p.position, {3, 2, 3}), 0, 1e-4f);
}

TEST_F(ParticleSystemTest, EmitsAtTheRateOverTimeWithAFixedFrameTime) {
    struct Case {
        float rate;  // per second
        float frame;
        float seconds;
        int expected;
    };
    // The rates rarely give whole particles per frame, so the remainder has to carry over: 10 per
    // second at 1/60 s is a sixth of a particle each frame, yet ten appear in a second. In the
    // last case 0.5 * 3 = 1.5 is owed, and only the whole one is emitted.
    const Case cases[] = {{10, 1.0f / 60, 1, 10}, {25, 0.1f, 1, 25}, {3, 0.02f, 2, 6}, {0.5f, 1.0f / 30, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " per second at " << c.frame << " s frames");
        ParticleSystem& system = Make([&](ParticleSystem& s) { s.emission.rateOverTime = c.rate; });
        world.RunFor(c.seconds, c.frame);
        EXPECT_EQ(system.particleCount(), c.expected);
        Destroy(system.gameObject());
    }
}

TEST_F(ParticleSystemTest, EmitsAtTheRateOverTheDistanceTravelled) {
    ParticleSystem& system = Make([](ParticleSystem& s) {
        // Emission by time is off, so each particle counted comes from movement.
        s.emission.rateOverTime = 0;
        s.emission.rateOverDistance = 2;  // per metre
    });
    for (int i = 1; i <= 5; ++i) {
        // Each tick moves the system half a metre, which at 2 per metre makes one particle, five
        // over the 2.5 metres.
        system.transform().SetPosition({0, 0, 0.5f * static_cast<float>(i)});
        world.Tick(0.02f);
    }
    EXPECT_EQ(system.particleCount(), 5);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsAutomaticEmission) {
    ParticleSystem& system = Make([](ParticleSystem& s) {
        s.emission.rateOverTime = 1000;
        s.main.maxParticles = 50;
    });
    // The rate gives 20 particles per tick, so the cap is reached on the third. The remaining
    // ticks check that it holds, and with the long default lifetime no deaths hide an overshoot.
    for (int i = 0; i < 30; ++i) {
        world.Tick(0.02f);
        EXPECT_LE(system.particleCount(), 50);
    }
    EXPECT_EQ(system.particleCount(), 50);
}

TEST_F(ParticleSystemTest, StopEndsEmissionButLiveParticlesRunTheirCourse) {
    ParticleSystem& system = Make([](ParticleSystem& s) {
        s.main.startLifetime = 1;
        s.emission.rateOverTime = 10;
    });
    EXPECT_TRUE(system.isPlaying());
    world.RunFor(0.5f, 0.02f);
    EXPECT_EQ(system.particleCount(), 5);
    // Stopping ends isPlaying() at once, while IsAlive() stays true until the last particle has
    // gone.
    system.Stop();
    EXPECT_FALSE(system.isPlaying());
    EXPECT_TRUE(system.IsAlive());
    world.RunFor(0.5f, 0.02f);
    EXPECT_EQ(system.particleCount(), 5);  // none added, none old enough to die
    // The five were born between about 0.1 and 0.5 s. At 1.2 s in total the oldest have passed
    // their one second and the youngest have not; 0.4 s later all are gone.
    world.RunFor(0.2f, 0.02f);
    EXPECT_GT(system.particleCount(), 0);
    EXPECT_LT(system.particleCount(), 5);
    world.RunFor(0.4f, 0.02f);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleSystemTest, SwitchedOffEmissionStillEmitsOnDemand) {
    // The switch governs only automatic emission; Emit does not consult it.
    ParticleSystem& system = Make([](ParticleSystem& s) { s.emission.enabled = false; });
    world.RunFor(1, 0.02f);
    EXPECT_EQ(system.particleCount(), 0);
    system.Emit(1);
    EXPECT_EQ(system.particleCount(), 1);
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesTheSystem) {
    ParticleSystem& system = Make([](ParticleSystem& s) { s.main.startLifetime = 2; });
    world.RunFor(0.5f, 0.02f);
    const int count = system.particleCount();
    const float remaining = system.particles()[0].remainingLifetime;
    const Vec3 position = system.particles()[0].position;
    Time::SetTimeScale(0);
    // Three seconds is longer than the 2 s lifetime, so particles that still aged would die here.
    // The comparisons below are exact because a frozen system must not touch them at all.
    world.RunFor(3, 0.02f);
    // A changed count has to end the test, since the lines below index the first particle.
    ASSERT_EQ(system.particleCount(), count);
    EXPECT_EQ(system.particles()[0].remainingLifetime, remaining);
    EXPECT_EQ(system.particles()[0].position, position);
}

TEST_F(ParticleSystemTest, InstantiatedCopyOwnsItsOwnParticles) {
    ParticleSystem& original = MakeQuiet([](ParticleSystem& s) { s.main.startSpeed = 3; });
    original.Emit(4);
    GameObject& copy = Instantiate(original.gameObject());
    auto* cloned = copy.GetComponent<ParticleSystem>();
    ASSERT_NE(cloned, nullptr);
    // The copy takes over the settings, such as the start speed, but none of the live particles.
    EXPECT_EQ(cloned->particleCount(), 0);
    EXPECT_EQ(cloned->main.startSpeed.max, 3);
    cloned->Emit(2);
    cloned->Simulate(0.1f);
    EXPECT_EQ(original.particleCount(), 4);
    EXPECT_EQ(cloned->particleCount(), 2);
    EXPECT_NE(original.particles().data(), cloned->particles().data());
    // Destroying the original at once shows that the copy does not lean on the original's storage.
    world.activeScene().DestroyImmediate(original.gameObject());
    EXPECT_EQ(cloned->particleCount(), 2);
}

TEST_F(ParticleSystemTest, TheSameSeedRepeatsExactlyAndAnotherDiffers) {
    // Each call builds a new system and returns copies of its particles, so runs can be compared
    // after later systems have been made.
    auto emitted = [&](int seed) {
        ParticleSystem& s = MakeQuiet([&](ParticleSystem& p) {
            p.main.randomSeed = seed;
            p.main.startSpeed = {1, 5};
            p.main.startSize = {0.1f, 0.3f};
        });
        s.Emit(20);
        return std::vector<Particle>(s.particles().begin(), s.particles().end());
    };
    auto same = [](const std::vector<Particle>& a, const std::vector<Particle>& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].position != b[i].position || a[i].velocity != b[i].velocity || a[i].size != b[i].size) return false;
        return a.size() == b.size();
    };
    // Speed and size are drawn from ranges, so the seed has something to decide. Equality is
    // exact: the same seed has to repeat every value to the last bit.
    const auto first = emitted(7);
    EXPECT_TRUE(same(first, emitted(7)));
    EXPECT_FALSE(same(first, emitted(8)));
}

TEST_F(ParticleSystemTest, ShapesEmitFromInsideTheirBounds) {
    ParticleSystem& sphere = MakeQuiet([](ParticleSystem& s) {
        s.shape.shapeType = ParticleSystem::ShapeType::Sphere;
        s.shape.radius = 2;
        s.main.startSpeed = 1;
    });
    sphere.Emit(500);
    for (const Particle& p : sphere.particles()) {
        EXPECT_LE(Magnitude(p.position), 2.0f + 1e-5f);
        EXPECT_NEAR(Magnitude(p.velocity), 1.0f, 1e-4f);
        // A particle born almost at the centre has no reliable outward direction to compare with.
        if (Magnitude(p.position) > 1e-3f) {
            EXPECT_GT(Dot(Normalized(p.position), p.velocity), 0.999f);  // outwards
        }
    }

    // The shape type is left at its default, which emits from a flat disc at z = 0 and spreads
    // directions up to the angle around forward.
    ParticleSystem& cone = MakeQuiet([](ParticleSystem& s) {
        s.shape.angle = 30;
        s.shape.radius = 1;
    });
    cone.Emit(500);
    float widest = 0;
    for (const Particle& p : cone.particles()) {
        EXPECT_EQ(p.position.z, 0);
        EXPECT_LE(std::hypot(p.position.x, p.position.y), 1.0f + 1e-5f);
        const float angle = Angle(p.velocity, kVecForward);
        EXPECT_LE(angle, 30 + 1e-3f);
        widest = std::max(widest, angle);
    }
    // The upper limit alone would also pass if everything flew straight ahead. Among 500 samples
    // some must come close to the full 30 degrees.
    EXPECT_GT(widest, 28);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheTransformAndWorldOnesStayBehind) {
    for (auto space : {ParticleSystem::SimulationSpace::Local, ParticleSystem::SimulationSpace::World}) {
        ParticleSystem& system = MakeQuiet([&](ParticleSystem& s) {
            s.main.startSpeed = 0;
            s.main.simulationSpace = space;
            s.shape.radius = 0;
        });
        system.Emit(1);
        // The move comes after the emission, so the two spaces part: a local particle is carried
        // along to x = 5, and a world one stays at the origin where it was born.
        system.transform().SetPosition({5, 0, 0});
        system.Simulate(0.1f);
        const Vec3 seen = system.WorldPosition(system.particles()[0]);
        EXPECT_EQ(seen, space == ParticleSystem::SimulationSpace::Local ? Vec3(5, 0, 0) : Vec3(0, 0, 0));
    }
}

// The names content files use for the tuning fields, in order.
class FieldNames final : public FieldVisitorBase {
public:
    std::vector<std::string> names;
    void Visit(std::string_view n, bool&) override { Add(n); }
    void Visit(std::string_view n, int&) override { Add(n); }
    void Visit(std::string_view n, float&) override { Add(n); }
    void Visit(std::string_view n, Color&) override { Add(n); }
    void Visit(std::string_view n, EnumField) override { Add(n); }
    void Visit(std::string_view n, AssetField) override { Add(n); }
    // The struct's name stays on the stack only while its own fields are visited, so nesting
    // yields paths such as main.startLifetime.min, and the next sibling starts from the outer
    // prefix again.
    void Visit(std::string_view n, StructField f) override {
        prefix_.push_back(std::string(n));
        f.reflect(f.object, *this);
        prefix_.pop_back();
    }

private:
    void Add(std::string_view n) {
        std::string path;
        for (const std::string& p : prefix_) path += p + ".";
        names.push_back(path + std::string(n));
    }
    // Names of the enclosing structs, outermost first; empty again once the walk is over.
    std::vector<std::string> prefix_;
};

TEST(ParticleSystemFields, AreListedForContentUnderTheirModules) {
    ParticleSystem particles;
    FieldNames fields;
    particles.Reflect(fields);
    // Comparing whole vectors fixes the order as well as the names. A colour is a single entry,
    // while a range is listed as its min and max.
    EXPECT_EQ(fields.names, (std::vector<std::string>{
                                "main.startLifetime.min", "main.startLifetime.max", "main.startSpeed.min", "main.startSpeed.max",
                                "main.startSize.min", "main.startSize.max", "main.startColor", "main.gravityModifier",
                                "main.simulationSpace", "main.maxParticles", "main.playOnAwake", "main.randomSeed",
                                "emission.enabled", "emission.rateOverTime", "emission.rateOverDistance", "shape.shapeType",
                                "shape.angle", "shape.radius"}));
}

}  // namespace
}  // namespace engine::test
