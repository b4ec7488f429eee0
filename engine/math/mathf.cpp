#include "engine/math/mathf.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::Mathf {

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    const float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    // A smooth time of zero would divide by zero; 0.1 ms is already "snap there".
    smoothTime = std::fmax(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    // Polynomial fit of exp(-x) for the spring's decay over the step, accurate to
    // about 0.1% for the x a frame produces, and stable for any x.
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Overshooting the goal would make the spring oscillate: stop on it instead.
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

float RoundHalfEven(float v) {
    // v - floor(v) is exact in float for every v, so the tie test is exact too.
    const float down = std::floor(v);
    const float fraction = v - down;
    if (fraction > 0.5f) return down + 1.0f;
    if (fraction < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0.0f ? down : down + 1.0f;
}

int RoundToInt(float v) {
    const float r = RoundHalfEven(v);
    if (std::isnan(r)) return 0;
    // 2^31 is exactly representable; int's maximum is not.
    if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

bool Approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    // The absolute floor only matters next to zero, where relative error means nothing.
    const float tolerance = std::fmax(1e-6f * scale, 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) <= tolerance;
}

namespace {

// The reference permutation of classic gradient noise; any fixed permutation works,
// this one keeps the noise identical to other classic implementations.
constexpr std::array<std::uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,
    142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252,
    219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,
    175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230,
    220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209,
    76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
    3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,
    227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,
    221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178,
    185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,
    145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,
    45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
    215, 61,  156, 180,
};

int Hash(int i) { return kPermutation[static_cast<std::size_t>(i & 255)]; }

// Quintic fade: zero first and second derivatives at the cell borders, so the
// noise has no visible creases along the lattice.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Dot product with one of eight gradients. The diagonals have length sqrt(2),
// which scales the raw noise to lie within [-1, 1].
float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// Lattice cell of a coordinate, wrapped to 0..255 without an int overflow for huge inputs.
int LatticeCell(double floored) { return static_cast<int>(floored - 256.0 * std::floor(floored / 256.0)) & 255; }

}  // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::numeric_limits<float>::quiet_NaN();
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int xi = LatticeCell(fx);
    const int yi = LatticeCell(fy);
    const float dx = x - fx;
    const float dy = y - fy;

    const int a = Hash(xi);
    const int b = Hash(xi + 1);
    const float u = Fade(dx);
    const float v = Fade(dy);
    const float bottom = LerpUnclamped(Gradient(Hash(a + yi), dx, dy), Gradient(Hash(b + yi), dx - 1.0f, dy), u);
    const float top = LerpUnclamped(Gradient(Hash(a + yi + 1), dx, dy - 1.0f),
                                    Gradient(Hash(b + yi + 1), dx - 1.0f, dy - 1.0f), u);
    const float n = LerpUnclamped(bottom, top, v);
    return Clamp01((n + 1.0f) * 0.5f);
}

}  // namespace engine::Mathf
