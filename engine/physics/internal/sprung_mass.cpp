#include "engine/physics/internal/sprung_mass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::physics_internal {
namespace {

constexpr float kSpread = 1e-3f;  // m: wheels closer than this along an axis give no lever there

// Solves the k×k system g·x = b in place by elimination with partial pivoting; false
// when it is singular.
bool Solve(std::array<std::array<double, 3>, 3>& g, std::array<double, 3>& b, int k) {
    for (int col = 0; col < k; ++col) {
        int pivot = col;
        for (int row = col + 1; row < k; ++row)
            if (std::fabs(g[row][col]) > std::fabs(g[pivot][col])) pivot = row;
        if (std::fabs(g[pivot][col]) < 1e-12) return false;
        std::swap(g[col], g[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = 0; row < k; ++row) {
            if (row == col) continue;
            const double f = g[row][col] / g[col][col];
            for (int c = col; c < k; ++c) g[row][c] -= f * g[col][c];
            b[row] -= f * b[col];
        }
    }
    for (int i = 0; i < k; ++i) b[i] /= g[i][i];
    return true;
}

}  // namespace

void DistributeSprungMass(float mass, std::span<const Vec2> points, std::span<float> shares) {
    const std::size_t n = points.size();
    if (n == 0) return;
    // Constraint rows: total mass, then balance about x and about z where the wheels
    // are spread along that axis.
    float minX = points[0].x, maxX = points[0].x, minZ = points[0].y, maxZ = points[0].y;
    for (const Vec2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    std::array<int, 3> rows{0, 0, 0};  // 0 = ones, 1 = x, 2 = z
    int k = 1;
    if (maxX - minX > kSpread) rows[k++] = 1;
    if (maxZ - minZ > kSpread) rows[k++] = 2;
    // Row r's value at wheel i: 1, x or z.
    auto values = [&](std::size_t i, std::array<double, 3>& v) {
        const std::array<double, 3> all{1.0, points[i].x, points[i].y};
        for (int r = 0; r < k; ++r) v[r] = all[static_cast<std::size_t>(rows[r])];
    };

    // The normal equations' matrix, summed over the wheels in order. It is symmetric:
    // (r, c) and (c, r) add the same products, so one sum serves both. Dropping the
    // last rows (when singular) leaves the leading block as it is.
    std::array<std::array<double, 3>, 3> gram{};
    for (std::size_t i = 0; i < n; ++i) {
        std::array<double, 3> v;
        values(i, v);
        for (int r = 0; r < k; ++r)
            for (int c = r; c < k; ++c) gram[r][c] += v[r] * v[c];
    }
    for (int r = 0; r < k; ++r)
        for (int c = 0; c < r; ++c) gram[r][c] = gram[c][r];
    std::array<double, 3> lambda{};
    for (; k > 0; --k) {
        std::array<std::array<double, 3>, 3> g{};
        for (int r = 0; r < k; ++r)
            for (int c = 0; c < k; ++c) g[r][c] = gram[r][c];
        lambda = {mass, 0, 0};
        if (Solve(g, lambda, k)) break;
    }
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::array<double, 3> v;
        values(i, v);
        double share = 0;
        for (int r = 0; r < k; ++r) share += lambda[r] * v[r];
        shares[i] = static_cast<float>(std::max(share, 0.0));
        total += shares[i];
    }
    if (total <= 0) {
        std::fill(shares.begin(), shares.end(), mass / static_cast<float>(n));
        return;
    }
    const float scale = static_cast<float>(mass / total);
    for (float& s : shares) s *= scale;
}

}  // namespace engine::physics_internal
