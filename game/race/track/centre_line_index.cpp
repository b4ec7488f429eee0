/*
 * Sorts the centre line's samples into square ground cells with a counting sort, so that each
 * cell's samples lie side by side in one array. The constructor does all the work; lookups share
 * Column and Row with it, so samples and queries round and clamp alike.
 */
#include "game/race/track/centre_line_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velrun {

CentreLineIndex::CentreLineIndex(const CentreLine& line, float cellSize) : line_(line), cellSize_(cellSize) {
    float maxX = -std::numeric_limits<float>::max(), maxZ = maxX;
    minX_ = minZ_ = std::numeric_limits<float>::max();
    for (const CentreSample& s : line.samples()) {
        minX_ = std::min(minX_, s.position.x);
        minZ_ = std::min(minZ_, s.position.z);
        maxX = std::max(maxX, s.position.x);
        maxZ = std::max(maxZ, s.position.z);
    }
    // With no samples the bounds are still inverted; zeroes give a grid of one empty cell.
    if (line.count() == 0) minX_ = minZ_ = maxX = maxZ = 0;
    columns_ = static_cast<int>(std::floor((maxX - minX_) / cellSize_)) + 1;
    rows_ = static_cast<int>(std::floor((maxZ - minZ_) / cellSize_)) + 1;

    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    std::vector<int> cellOf(static_cast<std::size_t>(line.count()));
    starts_.assign(cells + 1, 0);
    for (int i = 0; i < line.count(); ++i) {
        const engine::Vec3 p = line.sample(i).position;
        const int cell = Row(p.z) * columns_ + Column(p.x);
        cellOf[static_cast<std::size_t>(i)] = cell;
        // Counted one place up, so that the running sum turns counts into starts: 2, 0, 3 become
        // 0, 2, 2, 5.
        ++starts_[static_cast<std::size_t>(cell) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) starts_[c + 1] += starts_[c];
    items_.resize(static_cast<std::size_t>(line.count()));
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    for (int i = 0; i < line.count(); ++i)
        items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(i)])]++)] = i;
}

// Clamped, so a query reaching beyond the samples' bounds reads the edge cells.
int CentreLineIndex::Column(float x) const {
    return std::clamp(static_cast<int>(std::floor((x - minX_) / cellSize_)), 0, columns_ - 1);
}

int CentreLineIndex::Row(float z) const {
    return std::clamp(static_cast<int>(std::floor((z - minZ_) / cellSize_)), 0, rows_ - 1);
}

}  // namespace Velrun
