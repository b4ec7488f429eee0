#pragma once
// Float arc tangents in radians, inline: Atan(x) in [-π/2, π/2], Atan2(y, x) the angle
// of (x, y) in [-π, π]. They give the C library's atanf and atan2f bit for bit (glibc and
// the BSD-derived libraries use this same algorithm; checked against glibc over every
// float for Atan and hundreds of millions of pairs for Atan2), for the per-step physics
// paths where the library call (an errno wrapper, atan2f, then atanf) costs more than
// the arithmetic.
//
// The algorithm and its coefficients are those of fdlibm:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted,
//   provided that this notice is preserved.

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/math/float4.h"

namespace engine::Mathf {

namespace detail {

// atan of 0.5, 1, 1.5 and infinity, each split into a float and the rest.
inline constexpr float kAtanHigh[] = {4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f};
inline constexpr float kAtanLow[] = {5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f};
// atan(x) ≈ x − x·(odd(x²) + even(x²)) on |x| < 7/16.
inline constexpr float kAtanSeries[] = {3.3333334327e-01f,  -2.0000000298e-01f, 1.4285714924e-01f, -1.1111110449e-01f,
                                        9.0908870101e-02f,  -7.6918758452e-02f, 6.6610731184e-02f, -5.8335702866e-02f,
                                        4.9768779427e-02f,  -3.6531571299e-02f, 1.6285819933e-02f};
inline constexpr float kPiOver4 = 7.8539818525e-01f;
inline constexpr float kPiOver2 = 1.5707963705e+00f;
inline constexpr float kPi = 3.1415927410e+00f;
inline constexpr float kPiLow = -8.7422776573e-08f;  // π − kPi

inline std::int32_t Bits(float v) { return std::bit_cast<std::int32_t>(v); }

}  // namespace detail

inline float Atan(float x) {
    using namespace detail;
    const std::int32_t hx = Bits(x);
    const std::int32_t ix = hx & 0x7fffffff;
    int id;
    if (ix >= 0x4c000000) {  // |x| >= 2^25, or NaN
        if (ix > 0x7f800000) return x + x;
        return hx > 0 ? kAtanHigh[3] + kAtanLow[3] : -kAtanHigh[3] - kAtanLow[3];
    }
    if (ix < 0x3ee00000) {            // |x| < 7/16
        if (ix < 0x31000000) return x;  // |x| < 2^-29: atan(x) rounds to x
        id = -1;
    } else {
        // Reduced to |x| < 7/16 about atan(0.5), atan(1), atan(1.5) or atan(infinity).
        x = std::fabs(x);
        if (ix < 0x3f980000) {      // |x| < 19/16
            if (ix < 0x3f300000) {  // |x| < 11/16
                id = 0;
                x = (2.0f * x - 1.0f) / (2.0f + x);
            } else {
                id = 1;
                x = (x - 1.0f) / (x + 1.0f);
            }
        } else if (ix < 0x401c0000) {  // |x| < 39/16
            id = 2;
            x = (x - 1.5f) / (1.0f + 1.5f * x);
        } else {
            id = 3;
            x = -1.0f / x;
        }
    }
    const float* a = kAtanSeries;
    const float z = x * x;
    const float w = z * z;
    const float odd = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
    const float even = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
    if (id < 0) return x - x * (odd + even);
    const float r = kAtanHigh[id] - ((x * (odd + even) - kAtanLow[id]) - x);
    return hx < 0 ? -r : r;
}

inline float Atan2(float y, float x) {
    using namespace detail;
    const std::int32_t hx = Bits(x);
    const std::int32_t hy = Bits(y);
    const std::int32_t ix = hx & 0x7fffffff;
    const std::int32_t iy = hy & 0x7fffffff;
    constexpr std::int32_t kInfinity = 0x7f800000;
    if (ix > kInfinity || iy > kInfinity) return x + y;  // NaN
    if (hx == 0x3f800000) return Atan(y);                 // x == 1
    const int quadrant = ((hy >> 31) & 1) | ((hx >> 30) & 2);  // 2 × (x < 0) + (y < 0)
    if (iy == 0) {
        if (quadrant < 2) return y;  // ±0 for any x >= +0
        return quadrant == 2 ? kPi : -kPi;
    }
    if (ix == 0) return hy < 0 ? -kPiOver2 : kPiOver2;
    if (ix == kInfinity) {
        if (iy == kInfinity) {
            constexpr float corners[] = {kPiOver4, -kPiOver4, 3.0f * kPiOver4, -3.0f * kPiOver4};
            return corners[quadrant];
        }
        constexpr float ends[] = {0.0f, -0.0f, kPi, -kPi};
        return ends[quadrant];
    }
    if (iy == kInfinity) return hy < 0 ? -kPiOver2 : kPiOver2;
    const std::int32_t k = (iy - ix) >> 23;  // the exponent of |y/x|
    float z;
    if (k > 60) z = kPiOver2 + 0.5f * kPiLow;
    else if (hx < 0 && k < -60) z = 0.0f;
    else z = Atan(std::fabs(y / x));
    switch (quadrant) {
        case 0: return z;
        case 1: return -z;
        case 2: return kPi - (z - kPiLow);
        default: return (z - kPiLow) - kPi;
    }
}

// Lane versions, each lane the scalar function's bits. The reduction's branches become
// selects: every lane picks its expansion point's numerator and denominator, then one
// division serves all four.

namespace detail {

// Atan of lanes that are +0 or more (+infinity included, no NaN).
inline Float4 AtanOfNonNegative(Float4 x) {
    const Int4 ix = BitsOf(x);
    const Int4 plain = ix < 0x3ee00000;  // below 7/16: no reduction
    const Int4 near0 = ix < 0x3f300000;  // else about 0.5, 1, 1.5 or infinity
    const Int4 near1 = ix < 0x3f980000;
    const Int4 near2 = ix < 0x401c0000;
    const Float4 one = Splat(1.0f);
    const Float4 numerator =
        Select(plain, x, Select(near0, 2.0f * x - 1.0f, Select(near1, x - 1.0f, Select(near2, x - 1.5f, Splat(-1.0f)))));
    const Float4 denominator = Select(plain, one, Select(near0, 2.0f + x, Select(near1, x + 1.0f, Select(near2, 1.0f + 1.5f * x, x))));
    const Float4 high = Select(near0, Splat(kAtanHigh[0]), Select(near1, Splat(kAtanHigh[1]), Select(near2, Splat(kAtanHigh[2]), Splat(kAtanHigh[3]))));
    const Float4 low = Select(near0, Splat(kAtanLow[0]), Select(near1, Splat(kAtanLow[1]), Select(near2, Splat(kAtanLow[2]), Splat(kAtanLow[3]))));
    const Float4 r = numerator / denominator;  // x itself where plain: x / 1 is exact
    const float* a = kAtanSeries;
    const Float4 z = r * r;
    const Float4 w = z * z;
    const Float4 odd = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
    const Float4 even = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
    Float4 result = Select(plain, r - r * (odd + even), high - ((r * (odd + even) - low) - r));
    result = Select(ix < 0x31000000, x, result);  // atan(x) rounds to x
    return Select(ix >= 0x4c000000, Splat(kAtanHigh[3] + kAtanLow[3]), result);
}

}  // namespace detail

// Atan2 lane by lane. The arithmetic covers x > 0 with y finite and non-zero (x = 1
// included: the scalar's shortcut through Atan(y) gives the same bits, Atan being odd);
// other lanes take the scalar function.
inline Float4 Atan2(Float4 y, Float4 x) {
    using namespace detail;
    const Int4 hx = BitsOf(x);
    const Int4 hy = BitsOf(y);
    const Int4 ix = hx & 0x7fffffff;
    const Int4 iy = hy & 0x7fffffff;
    constexpr std::int32_t kInfinity = 0x7f800000;
    const Int4 k = (iy - ix) >> 23;  // the exponent of |y/x|
    const Float4 z = Select(k > 60, Splat(kPiOver2 + 0.5f * kPiLow), AtanOfNonNegative(Abs(y / x)));
    Float4 result = Select(hy < 0, -z, z);
    const Int4 covered = (hx > 0) & (ix < kInfinity) & (iy != 0) & (iy < kInfinity);
    if (!AllOf(covered))
        for (int i = 0; i < 4; ++i)
            if (!covered[i]) result[i] = Atan2(y[i], x[i]);
    return result;
}

}  // namespace engine::Mathf
