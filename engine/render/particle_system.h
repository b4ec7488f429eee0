#pragma once
// ParticleSystem: spawns particles from a cone or sphere around its transform, moves
// them under gravity and lets them die at the end of their lifetime. Emission is
// automatic while playing (per second and per metre the system travels) and on demand
// through Emit. The frame loop advances it once per frame in LateUpdate, in scaled
// time (a paused game freezes it); the renderer reads the live particles.
//
// Per-frame work never allocates: storage for maxParticles is made when the system
// wakes (and again only if maxParticles is raised). Random draws come from the
// system's own generator, seeded from randomSeed, so a run repeats exactly.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/random.h"
#include "engine/render/particle.h"

namespace engine {

class ParticleSystem final : public Behaviour {
    ENGINE_COMPONENT(ParticleSystem)
public:
    enum class SimulationSpace { Local, World };
    friend constexpr auto EnumNames(SimulationSpace) { return std::to_array<std::string_view>({"Local", "World"}); }
    enum class ShapeType { Cone, Sphere };
    friend constexpr auto EnumNames(ShapeType) { return std::to_array<std::string_view>({"Cone", "Sphere"}); }

    // A value drawn uniformly between min and max (both included) for each particle.
    struct Range {
        float min = 0;
        float max = 0;
        Range() = default;
        Range(float constant) : min(constant), max(constant) {}
        Range(float lo, float hi) : min(lo), max(hi) {}
        void Reflect(FieldVisitor& v) {
            Field(v, "min", min);
            Field(v, "max", max);
        }
    };

    struct MainModule {
        Range startLifetime{5};  // s
        Range startSpeed{5};     // m/s along the shape's direction
        Range startSize{1};      // m
        Color startColor;
        float gravityModifier = 0;  // multiple of 9.81 m/s² downwards
        // Local: particles move with the transform (positions relative to its position
        // and rotation, scale ignored); World: they stay where they were born.
        SimulationSpace simulationSpace = SimulationSpace::Local;
        int maxParticles = 1000;  // live particles beyond this are not emitted
        bool playOnAwake = true;  // start playing whenever the system becomes live
        int randomSeed = 0;
        void Reflect(FieldVisitor& v);
    };

    struct EmissionModule {
        bool enabled = true;         // automatic emission while playing
        float rateOverTime = 10;     // particles per second
        float rateOverDistance = 0;  // particles per metre the transform travels
        void Reflect(FieldVisitor& v);
    };

    // Cone: from a disc of `radius` facing +Z, heading outwards up to `angle` from +Z at
    // the disc's rim. Sphere: from anywhere inside a ball of `radius`, heading away from
    // its centre.
    struct ShapeModule {
        ShapeType shapeType = ShapeType::Cone;
        float angle = 25;  // degrees, cone only
        float radius = 1;  // m
        void Reflect(FieldVisitor& v);
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;

    ParticleSystem() = default;
    // A copy gets the settings, with no particles and its generator restarted.
    ParticleSystem(const ParticleSystem& other);

    void Reflect(FieldVisitor& v) override;

    // Starts automatic emission.
    void Play();
    // Stops automatic emission; live particles go on until they die.
    void Stop();
    // Removes every live particle.
    void Clear();
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_->empty(); }

    // Spawns up to count particles now (whether playing or not), as far as maxParticles allows.
    void Emit(int count);
    // Ages and moves the live particles by dt seconds, then emits what is due.
    void Simulate(float dt);

    int particleCount() const { return static_cast<int>(particles_->size()); }
    std::span<const Particle> particles() const { return *particles_; }
    // A particle's position in world space, whatever the simulation space.
    Vec3 WorldPosition(const Particle& p) const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Reserve();
    void Spawn();
    float Draw(const Range& range) { return random_.Range(range.min, range.max); }

    RuntimeOnly<std::vector<Particle>> particles_;
    Random random_{0};
    bool playing_ = false;
    double timeCredit_ = 0;      // fraction of a particle owed by rateOverTime
    double distanceCredit_ = 0;  // fraction of a particle owed by rateOverDistance
    Vec3 lastPosition_{0, 0, 0};  // world position at the last Simulate
};

}  // namespace engine
