#pragma once
// Scalar helpers with the meanings game code relies on. Angles are in degrees;
// every function is pure (no global state): the same inputs give the same answer.

#include <cmath>
#include <numbers>

namespace engine::Mathf {

inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

// The small helpers are defined here so that per-step and per-frame code inlines them.

// v limited to [lo, hi]; lo is expected to be <= hi.
inline float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// a + (b - a) * t with t clamped to 0..1; LerpUnclamped extrapolates.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b as a factor clamped to 0..1; 0 when a == b.
inline float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

// t wrapped into [0, length]; length must be positive (0 is returned otherwise).
float Repeat(float t, float length);
// t bouncing between 0 and length: 0 at t = 0, length at t = length, 0 again at 2 * length.
float PingPong(float t, float length);

// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// From a towards b the shortest way round; t clamped to 0..1. The result is not
// wrapped (LerpAngle(350, 10, 0.5) is 360, the same direction as 0).
float LerpAngle(float a, float b, float t);

// current moved towards target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
// As MoveTowards, the shortest way round; returns target itself once within maxDelta.
float MoveTowardsAngle(float current, float target, float maxDelta);

// A critically damped spring towards target that never overshoots. smoothTime
// (seconds) sets the pace: about 60% of the way after one smoothTime, 98% after
// three. velocity (units/s) is the caller's state between calls; maxSpeed (units/s)
// caps the approach; deltaTime (seconds) <= 0 changes nothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// Nearest integer, halves to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
float RoundHalfEven(float v);
// RoundHalfEven as an int; saturates outside int's range, NaN gives 0.
int RoundToInt(float v);

// √(x² + y²) without overflow: the C library's hypotf to the bit (its algorithm: the
// sum of squares in double, one square root), inline for the per-step tyre code.
inline float Hypot(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::isinf(x) || std::isinf(y) ? HUGE_VALF : x + y;
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

// 1 for v >= 0 (zero included), -1 otherwise.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// True when a and b differ by no more than float rounding (relative 1e-6).
bool Approximately(float a, float b);

// Classic 2-D gradient noise remapped to [0, 1]: smooth, 0.5 at every integer
// lattice point, repeating every 256 units. Non-finite coordinates give NaN.
float PerlinNoise(float x, float y);

}  // namespace engine::Mathf
