/*
 * Carries a content path through reading, building and assembling. Each step starts only after the
 * one before it succeeded, and a failure is logged before any object is made. The race manager
 * gets its values last, from the assembled objects and the model.
 */
#include "game/race/track/track_builder_component.h"

#include <filesystem>

#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/race/race_manager.h"
#include "game/race/track/environment_lighting.h"
#include "game/race/track/track_assembler.h"
#include "game/race/track/track_builder.h"
#include "game/race/track/track_file.h"

namespace Velrun {
namespace {

constexpr float kMetresPerSecondPerKmh = 1 / 3.6f;

void LogIssues(const std::string& who, const std::vector<TrackIssue>& issues) {
    for (const TrackIssue& issue : issues) engine::Log::Error(who + issue.ToString());
}

}  // namespace

void TrackBuilder::Awake() {
    const std::string who = "TrackBuilder on '" + name() + "': ";
    if (track.empty()) {
        engine::Log::Error(who + "no track is set; set 'track' to a description under content/tracks, e.g. \"tracks/sunvale_ring\"");
        return;
    }
    std::filesystem::path file = engine::Resources::PathOf(track);
    if (!file.has_extension()) file += ".json";
    const TrackFile read = ReadTrackFile(file);
    if (!read.ok()) {
        LogIssues(who, read.issues);
        return;
    }
    const TrackBuild build = BuildTrack(read.description);
    if (!build.model) {
        // Geometry issues carry no line, so the file's path goes into the prefix here; read issues
        // are logged without it.
        LogIssues(who + file.string() + ": ", build.issues);
        return;
    }

    TrackAssemblyOptions options;
    if (engine::GameObject* parent = cameraPositions.Get()) options.cameraPositions = &parent->transform();
    // Brake speeds go from km/h to m/s and then to the display unit, so for KPH the two factors
    // cancel to 1.
    options.brakeSpeedPerKmh = kMetresPerSecondPerKmh * Motorbike_Controller::SpeedFactor(speedUnit);
    const AssembledTrack built = AssembleTrack(*build.model, gameObject(), options);

    // A scene without a race manager still keeps its track.
    if (RaceManager* race = gameObject().scene().FindObjectOfType<RaceManager>()) {
        race->timeTrialStartPoint = built.timeTrialStart;
        race->initialCheckpointTime = build.model->initialCheckpointTime;
    }
}

void RegisterTrackBuilder() {
    engine::ComponentRegistry::Register<TrackBuilder>();
    engine::ComponentRegistry::Register<EnvironmentLighting>();
    RegisterTrackSurfaceMaterials();
}

}  // namespace Velrun
