#pragma once
// CentreLineIndex: finds the centre-line samples near a ground position quickly (a grid of
// buckets in the ground plane), for the checks that compare one part of the lap with
// every other part: crossings, neighbouring sections, decoration clearance.

#include <vector>

#include "engine/math/types.h"
#include "game/race/track/centre_line.h"

namespace Velrun {

class CentreLineIndex {
public:
    explicit CentreLineIndex(const CentreLine& line, float cellSize = 16.0f);

    // Calls visit(sampleIndex) for every sample whose ground position lies within radius
    // of p's, and for some a little farther: the caller measures. Each sample once, in
    // rising index order within a bucket.
    template <class Visit>
    void ForEachNear(engine::Vec3 p, float radius, Visit&& visit) const {
        const int x0 = Column(p.x - radius), x1 = Column(p.x + radius);
        const int z0 = Row(p.z - radius), z1 = Row(p.z + radius);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const int cell = z * columns_ + x;
                for (int k = starts_[static_cast<std::size_t>(cell)]; k < starts_[static_cast<std::size_t>(cell) + 1]; ++k)
                    visit(items_[static_cast<std::size_t>(k)]);
            }
    }

    const CentreLine& line() const { return line_; }

private:
    int Column(float x) const;
    int Row(float z) const;

    const CentreLine& line_;
    float cellSize_;
    float minX_ = 0, minZ_ = 0;
    int columns_ = 1, rows_ = 1;
    std::vector<int> starts_;  // bucket b holds items_[starts_[b] .. starts_[b + 1])
    std::vector<int> items_;
};

}  // namespace Velrun
