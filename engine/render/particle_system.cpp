/*
 * Each LateUpdate ages and moves the particles already alive, then turns elapsed time and
 * travelled distance into whole particles to spawn. Fractions left over stay as credit for later
 * steps, and automatic and on-demand emission both pass through Emit, which enforces maxParticles.
 * Particles are stored in the chosen simulation space, so Spawn, Simulate and WorldPosition have
 * to agree on what a stored position means.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;  // m/s², scaled by gravityModifier
// Emission credit is summed from float frame times: the slack keeps ten frames of a
// tenth of a particle from adding up to 0.9999999 and losing that particle.
constexpr double kCreditSlack = 1e-4;
// Keeps tan() finite for a cone opened to (nearly) a flat disc.
constexpr float kMaxConeAngle = 89.9f;

}  // namespace

void ParticleSystem::MainModule::Reflect(FieldVisitor& v) {
    Field(v, "startLifetime", startLifetime);
    Field(v, "startSpeed", startSpeed);
    Field(v, "startSize", startSize);
    Field(v, "startColor", startColor);
    Field(v, "gravityModifier", gravityModifier);
    Field(v, "simulationSpace", simulationSpace);
    Field(v, "maxParticles", maxParticles);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "randomSeed", randomSeed);
}

void ParticleSystem::EmissionModule::Reflect(FieldVisitor& v) {
    Field(v, "enabled", enabled);
    Field(v, "rateOverTime", rateOverTime);
    Field(v, "rateOverDistance", rateOverDistance);
}

void ParticleSystem::ShapeModule::Reflect(FieldVisitor& v) {
    Field(v, "shapeType", shapeType);
    Field(v, "angle", angle);
    Field(v, "radius", radius);
}

void ParticleSystem::Reflect(FieldVisitor& v) {
    Field(v, "main", main);
    Field(v, "emission", emission);
    Field(v, "shape", shape);
}

// Members left out of this list take their initialisers, so a copy of a playing system starts
// stopped, with no emission credit.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other), main(other.main), emission(other.emission), shape(other.shape),
      random_(static_cast<uint32_t>(other.main.randomSeed)) {}

void ParticleSystem::Awake() {
    random_.Seed(static_cast<uint32_t>(main.randomSeed));
    Reserve();
    lastPosition_ = transform().position();
}

void ParticleSystem::OnEnable() {
    // Play returns early when the system is still playing, so the reference point is reset here as
    // well: a move made while disabled then emits nothing by distance.
    lastPosition_ = transform().position();
    if (main.playOnAwake) Play();
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    timeCredit_ = 0;
    distanceCredit_ = 0;
    lastPosition_ = transform().position();
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_->clear(); }

void ParticleSystem::Reserve() {
    if (main.maxParticles > 0 && particles_->capacity() < static_cast<std::size_t>(main.maxParticles))
        particles_->reserve(static_cast<std::size_t>(main.maxParticles));
}

void ParticleSystem::Emit(int count) {
    Reserve();
    // With maxParticles 1000 and 990 alive, Emit(25) spawns 10. If maxParticles was lowered below
    // the live count, room is 0 and nothing spawns.
    const int room = std::max(main.maxParticles - particleCount(), 0);
    for (int i = std::min(count, room); i > 0; --i) Spawn();
}

void ParticleSystem::Spawn() {
    Vec3 from{0, 0, 0};
    Vec3 direction = kVecForward;
    if (shape.shapeType == ShapeType::Cone) {
        // A uniform point on the unit disc; its distance from the centre sets how far
        // the heading leans out, reaching `angle` at the rim.
        const float r = std::sqrt(random_.Value());
        // The square root in r evens out density by area: a draw of 0.25 gives r = 0.5, and the
        // inner disc of half the radius is a quarter of the whole.
        const float phi = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
        const Vec2 disc{r * std::cos(phi), r * std::sin(phi)};
        // At 45 degrees spread is 1, so a rim point heads along (1, 0, 1), while one at r = 0.5
        // leans about 26.6 degrees.
        const float spread = std::tan(glm::radians(std::clamp(shape.angle, 0.0f, kMaxConeAngle)));
        from = Vec3{disc.x, disc.y, 0} * shape.radius;
        direction = Normalized(Vec3{disc.x * spread, disc.y * spread, 1});
    } else {
        const Vec3 u = random_.InsideUnitSphere();
        const float length = Magnitude(u);
        from = u * shape.radius;
        // A point at the very centre has no heading of its own; it keeps kVecForward, which avoids
        // dividing by zero.
        if (length > 1e-6f) direction = u / length;
    }
    Particle p;
    // The order and number of random draws decide what a given seed produces, so moving or adding
    // one changes the particles that follow.
    p.startLifetime = Draw(main.startLifetime);
    p.remainingLifetime = p.startLifetime;
    const float speed = Draw(main.startSpeed);
    p.size = Draw(main.startSize);
    p.color = main.startColor;
    if (main.simulationSpace == SimulationSpace::Local) {
        p.position = from;
        p.velocity = direction * speed;
    } else {
        const Quat rotation = transform().rotation();
        p.position = transform().position() + Rotate(rotation, from);
        p.velocity = Rotate(rotation, direction) * speed;
    }
    particles_->push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    Vec3 gravity = kVecUp * (-kGravity * main.gravityModifier);
    // Local velocities are relative to the transform's rotation, so gravity is turned into that
    // frame to keep pulling down in the world when the system is tilted.
    if (main.simulationSpace == SimulationSpace::Local) gravity = Rotate(Inverse(transform().rotation()), gravity);
    std::vector<Particle>& live = *particles_;
    for (std::size_t i = 0; i < live.size();) {
        Particle& p = live[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) {
            // The last particle fills the gap, so removal is cheap but order is not kept. The
            // index stays put because the particle moved in has not been aged yet.
            p = live.back();
            live.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    const Vec3 position = transform().position();
    if (playing_ && emission.enabled) {
        // At 10 per second and dt 0.016, credit grows by 0.16 a step; the seventh step reaches
        // 1.12, spawns one and keeps 0.12.
        timeCredit_ += static_cast<double>(std::max(emission.rateOverTime, 0.0f)) * dt;
        distanceCredit_ += static_cast<double>(std::max(emission.rateOverDistance, 0.0f)) * Distance(position, lastPosition_);
        const double fromTime = std::floor(timeCredit_ + kCreditSlack);
        const double fromDistance = std::floor(distanceCredit_ + kCreditSlack);
        timeCredit_ -= fromTime;
        distanceCredit_ -= fromDistance;
        // Capping before the cast keeps a huge count within int range. Whole particles that
        // maxParticles refuses are dropped, since their credit is already spent.
        Emit(static_cast<int>(std::min(fromTime + fromDistance, static_cast<double>(std::max(main.maxParticles, 0)))));
    }
    // Updated while stopped too, so distance covered without emission is not paid out later.
    lastPosition_ = position;
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == SimulationSpace::World) return p.position;
    return transform().position() + Rotate(transform().rotation(), p.position);
}

}  // namespace engine
