#pragma once
// TrackBuilder: a race scene's track, generated when the scene loads. On Awake it reads
// the track description named by `track`, builds the model and puts the track's
// objects under its own object (see track_assembler.h), then hands the race manager of
// the scene what only the track knows: where a time trial starts and how long the
// clock of a checkpoint race runs to the first checkpoint.
//
// It must wake before the race manager, which looks for the route, the grid and the
// checkpoints when it wakes: the project's execution order runs it first. A builder on
// an inactive object (a level of the ladder that LoadLevel has not switched on) builds
// nothing until the object is activated.
//
// A description that does not read, validate or build is logged issue by issue, with
// its file and line, and leaves the scene without a track.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {

class TrackBuilder : public engine::Component {
    ENGINE_COMPONENT(TrackBuilder)
public:
    using SpeedUnit = Motorbike_Controller::SpeedUnit;

    std::string track;                                // content path of the description, without ".json": "tracks/sunvale_ring"
    engine::Handle<engine::GameObject> cameraPositions;  // parent of the trackside camera spots; a child of this object when unset
    SpeedUnit speedUnit = SpeedUnit::MPH;             // unit of the brake zones' target speeds: the racers' display unit

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "track", track);
        engine::Field(v, "cameraPositions", cameraPositions);
        engine::Field(v, "speedUnit", speedUnit);
    }

    void Awake() override;
};

// Registers the component, EnvironmentLighting and the track surfaces' physic materials
// for content files.
void RegisterTrackBuilder();

}  // namespace Velrun
