#pragma once
// VehicleLook: gives a vehicle template its drawn model when a racer is made from it.
// It measures the template itself (the drive component's wheel colliders and visual
// wheel nodes, the body box colliders, the chassis, handlebars and brake-lamp nodes)
// and hangs the meshes on the nodes the drive component already moves:
//   motorbike: bike and rider on the leaning chassis, a wheel on each visual wheel node;
//   car: body and cabin on the root, a wheel on each visual wheel node;
//   both: the brake lamps in the brake-lamp group, which the drive component shows
//   only while braking.
// So the wheels follow the wheel poses every frame without any work here.
//
// In content, one entry on the template's root:
//   {"type": "VehicleLook", "paintColor": "#1E7BE6", "riderColor": "#202840"}
// A vehicle without a Motorbike_Controller or Car_Controller logs one error naming the
// object and stays undrawn.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/types.h"
#include "engine/render/mesh.h"

namespace Velrun {

class VehicleLook : public engine::Behaviour {
    ENGINE_COMPONENT(VehicleLook)
public:
    engine::Color paintColor{0.84f, 0.16f, 0.14f, 1};   // body panels
    engine::Color trimColor{0.17f, 0.18f, 0.2f, 1};     // frame, bumpers, seat
    engine::Color riderColor{0.12f, 0.23f, 0.55f, 1};   // motorbike rider's suit
    engine::Color helmetColor{0.95f, 0.95f, 0.95f, 1};

    // Names of the objects the look adds.
    static constexpr const char* kBodyName = "BodyLook";
    static constexpr const char* kWheelName = "WheelLook";
    static constexpr const char* kBrakeLampName = "BrakeLampLook";

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

private:
    bool BuildMotorbike();
    bool BuildCar();
    // A child of parent that draws mesh; takes the parent's layer.
    engine::GameObject& AddPart(engine::Transform& parent, const char* name, std::shared_ptr<engine::Mesh> mesh, bool unlit);

    // Copies of a racer that already has its look (a ghost made from a live racer)
    // carry the parts along, so they are not built twice.
    bool built_ = false;
};

}  // namespace Velrun
