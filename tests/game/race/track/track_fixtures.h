#pragma once
// Tracks for the tests: the shipped description files, built once per test run, and small
// descriptions made in code.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/race/track/track_builder.h"
#include "game/race/track/track_file.h"
#include "game/race/track/track_layout.h"

namespace Velrun::test {

inline std::filesystem::path TracksDir() { return std::filesystem::path(VELRUN_CONTENT_DIR) / "tracks"; }

// Every description the game ships: the named circuits, then the level variants, sorted.
inline std::vector<std::string> ShippedTrackFiles() {
    std::vector<std::string> files;
    for (const auto& dir : {TracksDir(), TracksDir() / "levels"}) {
        std::vector<std::string> here;
        if (std::filesystem::is_directory(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().extension() == ".json") here.push_back(std::filesystem::relative(e.path(), TracksDir()).string());
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    return files;
}

// A read, validated and built track with its layout, kept for the whole test run.
struct BuiltTrack {
    TrackFile file;
    std::unique_ptr<TrackLayout> layout;
    TrackBuild build;
    const TrackModel& model() const { return *build.model; }
};

inline const BuiltTrack& Shipped(const std::string& relative) {
    static std::map<std::string, std::unique_ptr<BuiltTrack>> cache;
    auto& slot = cache[relative];
    if (!slot) {
        slot = std::make_unique<BuiltTrack>();
        slot->file = ReadTrackFile(TracksDir() / relative);
        slot->layout = std::make_unique<TrackLayout>(slot->file.description);
        if (slot->file.ok()) slot->build = BuildTrack(slot->file.description);
    }
    return *slot;
}

// A rounded rectangle driven clockwise (right turns) from the middle of its left side:
// straights of the given lengths joined by quarter circles of the given radius. Both
// straights must be longer than zero.
inline TrackDescription RoundedRectangle(float straightX, float straightZ, float radius, float width) {
    TrackDescription d;
    d.name = "Test Rectangle";
    d.defaultWidth = width;
    const float hx = straightX * 0.5f, hz = straightZ * 0.5f;
    auto corner = [&](float cx, float cz, float fromDeg) {
        for (int k = 0; k <= 4; ++k) {
            const float a = (fromDeg - 22.5f * static_cast<float>(k)) * 3.14159265f / 180;
            d.points.push_back({cx + radius * std::cos(a), cz + radius * std::sin(a), 0, 0, width});
        }
    };
    d.points.push_back({-hx - radius, 0, 0, 0, width});
    corner(-hx, hz, 180);  // up the left side, over the top-left corner (clockwise seen from above)
    d.points.push_back({0, hz + radius, 0, 0, width});
    corner(hx, hz, 90);
    d.points.push_back({hx + radius, 0, 0, 0, width});
    corner(hx, -hz, 0);
    d.points.push_back({0, -hz - radius, 0, 0, width});
    corner(-hx, -hz, -90);
    return d;
}

}  // namespace Velrun::test
