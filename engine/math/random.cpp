#include "engine/math/random.h"

#include <algorithm>

namespace engine {

namespace {

// PCG32 (permuted congruential generator, XSH-RR output). The multiplier is the
// generator's; the increment picks one fixed stream (any odd number works).
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

// Seed of GlobalRandom before anyone seeds it.
constexpr std::uint64_t kDefaultGlobalSeed = 0x5EED;

}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    // The generator's own seeding: one step from zero, add the seed, one more step,
    // so that nearby seeds start far apart.
    state_ = 0;
    Next();
    state_ += seed;
    Next();
}

std::uint32_t Random::Next() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Reject the low draws that would make some results one draw more likely than
    // others (2^32 mod span of them), so every value is exactly equally likely.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t draw = Next();
    while (draw < threshold) draw = Next();
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + draw % span);
}

float Random::Range(float min, float max) {
    const float value = min + (max - min) * Value();
    // Rounding in the line above can land one step outside the bounds.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1 itself.
    return static_cast<float>(Next() >> 8u) / 16777215.0f;
}

Vec3 Random::InsideUnitSphere() {
    // Rejection from the enclosing cube keeps the density uniform; about half of all
    // tries land inside, so the loop ends quickly.
    for (;;) {
        const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Random& GlobalRandom() {
    static Random instance{kDefaultGlobalSeed};
    return instance;
}

void SeedGlobalRandom(std::uint64_t seed) { GlobalRandom().Seed(seed); }

}  // namespace engine
