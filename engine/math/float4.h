#pragma once
// Float4: four floats side by side in one register (the compiler's vector extension:
// SSE on x86-64, NEON on ARM), for per-step physics that runs the same arithmetic for
// several wheels at once. Every operation acts lane by lane and is IEEE per lane, so a
// lane gives the bits that the same operations on one float give. Comparisons return
// an Int4 mask: all bits set where true.
//
// The helpers below have the exact semantics of their scalar namesakes, NaNs and signed
// zeros included, so that code moved from floats to lanes keeps its results.

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/math/mathf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Splat(float v) { return Float4{v, v, v, v}; }
inline Int4 BitsOf(Float4 v) { return std::bit_cast<Int4>(v); }
inline Float4 FromBits(Int4 v) { return std::bit_cast<Float4>(v); }

// Per lane: mask ? a : b.
inline Float4 Select(Int4 mask, Float4 a, Float4 b) { return mask ? a : b; }
inline bool AllOf(Int4 mask) { return (mask[0] & mask[1] & mask[2] & mask[3]) != 0; }

// std::fabs, std::copysign, std::max, std::min and std::clamp lane by lane.
inline Float4 Abs(Float4 v) { return FromBits(BitsOf(v) & 0x7fffffff); }
inline Float4 CopySign(Float4 magnitude, Float4 sign) {
    return FromBits((BitsOf(magnitude) & 0x7fffffff) | (BitsOf(sign) & static_cast<std::int32_t>(0x80000000u)));
}
inline Float4 Max(Float4 a, Float4 b) { return Select(a < b, b, a); }
inline Float4 Min(Float4 a, Float4 b) { return Select(b < a, b, a); }
inline Float4 Clamp(Float4 v, Float4 lo, Float4 hi) { return Min(Max(v, lo), hi); }

// Finite (neither infinite nor NaN) lanes.
inline Int4 IsFinite(Float4 v) { return (BitsOf(v) & 0x7fffffff) < 0x7f800000; }

namespace Mathf {

// Mathf::Hypot lane by lane, to the bit: the sums of squares in double, two lanes at a
// time. Lanes with an infinite or NaN argument take the scalar function.
inline Float4 Hypot(Float4 x, Float4 y) {
    Float4 r;
#if defined(__SSE2__)
    const __m128 xs = std::bit_cast<__m128>(x);
    const __m128 ys = std::bit_cast<__m128>(y);
    auto half = [](__m128d a, __m128d b) { return _mm_cvtpd_ps(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(a, a), _mm_mul_pd(b, b)))); };
    const __m128 low = half(_mm_cvtps_pd(xs), _mm_cvtps_pd(ys));
    const __m128 high = half(_mm_cvtps_pd(_mm_movehl_ps(xs, xs)), _mm_cvtps_pd(_mm_movehl_ps(ys, ys)));
    r = std::bit_cast<Float4>(_mm_movelh_ps(low, high));
#else
    for (int i = 0; i < 4; ++i)
        r[i] = static_cast<float>(std::sqrt(static_cast<double>(x[i]) * x[i] + static_cast<double>(y[i]) * y[i]));
#endif
    const Int4 finite = IsFinite(x) & IsFinite(y);
    if (!AllOf(finite))
        for (int i = 0; i < 4; ++i)
            if (!finite[i]) r[i] = Hypot(x[i], y[i]);
    return r;
}

}  // namespace Mathf

}  // namespace engine
