#include "game/race/track/track_builder.h"

#include "game/race/track/barrier_builder.h"
#include "game/race/track/camera_spot_builder.h"
#include "game/race/track/decoration_builder.h"
#include "game/race/track/gantry_builder.h"
#include "game/race/track/race_marker_builder.h"
#include "game/race/track/road_marking_builder.h"
#include "game/race/track/route_builder.h"
#include "game/race/track/surface_mesh_builder.h"
#include "game/race/track/terrain_builder.h"
#include "game/race/track/track_layout.h"
#include "game/race/track/track_validator.h"

namespace Velrun {

TrackBuild BuildTrack(const TrackDescription& description) {
    TrackBuild out;
    const TrackLayout layout(description);
    out.issues = CheckTrackGeometry(layout);
    if (!out.issues.empty()) return out;

    TrackModel model;
    model.name = description.name;
    model.lapLength = layout.line.length();
    if (!BuildRoute(layout, model, out.issues)) return out;
    // Order matters: the ground fits under the surfaces, the gantry and cameras stand on
    // the ground, the paint marks the grid, and the decorations keep off everything
    // placed before them.
    BuildSurfaceMeshes(layout, model);
    BuildBarriers(layout, model);
    BuildTerrain(layout, model);
    BuildStartGantry(layout, model);
    BuildRaceMarkers(layout, model);
    BuildRoadMarkings(layout, model);
    BuildCameraSpots(layout, model);
    BuildDecorations(layout, model);
    out.model = std::move(model);
    return out;
}

}  // namespace Velrun
