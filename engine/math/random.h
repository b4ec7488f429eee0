#pragma once
// Seeded random numbers that repeat exactly on every platform and compiler: the
// generator (PCG32) and the mapping to ranges are our own, because the standard
// distributions differ between library implementations.

#include <cstdint>

#include "engine/math/types.h"

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed);

    // Restarts the sequence; the same seed always gives the same draws.
    void Seed(std::uint64_t seed);

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float between min and max, both ends included (either order).
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform point in the solid unit ball (length <= 1).
    Vec3 InsideUnitSphere();

private:
    std::uint32_t Next();

    std::uint64_t state_ = 0;
};

// The process-wide generator game code draws from (engine::GlobalRandom().Range(0, 3)).
// Starts from a fixed seed so that an unseeded run still repeats; main thread only.
Random& GlobalRandom();
void SeedGlobalRandom(std::uint64_t seed);

}  // namespace engine
