/*
 * Gives a vehicle its visible shape when it wakes, by measuring the nodes and colliders it already
 * has. Awake picks the bike or the car path from the controller it finds; that path fills a frame
 * of measurements, has the model builder turn frame and palette into meshes, and hangs each mesh
 * under the node whose space it was built in. Measuring and parenting must therefore use the same
 * node, or the part is drawn in the wrong place. Required references are checked before the first
 * part is added, so a failed build leaves no half-made vehicle.
 */
#include "game/vehicle/look/vehicle_look.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/look/car_model.h"
#include "game/vehicle/look/motorbike_model.h"
#include "game/vehicle/look/wheel_model.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

// Only the centre is converted to the space asked for. The size stays along the collider's own
// axes, so it describes the box properly there only while the collider is not turned against that
// space.
struct SolidBox {
    engine::Vec3 centre;  // in the space asked for
    engine::Vec3 size;
};

// Every solid box collider of the vehicle, in the given node's space, in hierarchy order.
std::vector<SolidBox> SolidBoxes(const engine::GameObject& root, const engine::Transform& space) {
    std::vector<engine::BoxCollider*> boxes;
    root.GetComponentsInChildren(boxes, true);
    std::vector<SolidBox> out;
    for (const engine::BoxCollider* box : boxes) {
        // A trigger is a detection zone, not bodywork. Let in, a large one could win the car's
        // biggest-box test or become the bike's rider box.
        if (box->isTrigger) continue;
        // From the collider's local space to the world, then into the space asked for, so
        // colliders on nested child nodes come out comparable.
        const engine::Vec3 centre = space.InverseTransformPoint(box->transform().TransformPoint(box->center));
        // The size is scaled by the whole chain of parents: {1, 2, 1} under a scale of {2, 1, 1}
        // becomes {2, 2, 1}.
        out.push_back({centre, box->size * box->transform().lossyScale()});
    }
    return out;
}

// The node's origin as seen from space; its rotation and scale play no part.
engine::Vec3 In(const engine::Transform& space, const engine::Transform& node) { return space.InverseTransformPoint(node.position()); }

}  // namespace

// The build bakes these colours into the vertices, so changing one later does not repaint meshes
// already made. A car uses only paint and trim; the other two colour the bike's rider.
void VehicleLook::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "paintColor", paintColor);
    engine::Field(v, "trimColor", trimColor);
    engine::Field(v, "riderColor", riderColor);
    engine::Field(v, "helmetColor", helmetColor);
}

void VehicleLook::Awake() {
    // built_ keeps a second call from adding every part twice. It stays false after a failed
    // build, so another call would try again.
    if (built_ || engine::Renderer::neverDraws()) return;  // nothing would ever show it
    // The bike is tested first, so an object carrying both controllers is built as a motorbike.
    if (GetComponent<Motorbike_Controller>() != nullptr) built_ = BuildMotorbike();
    else if (GetComponent<Car_Controller>() != nullptr) built_ = BuildCar();
    else
        engine::Log::Error("VehicleLook on '" + gameObject().name +
                           "' finds no Motorbike_Controller or Car_Controller to measure; add one, or remove the look");
}

// The mesh must be in parent's space, since the new object is its child and moves with it. That is
// how wheels turn and the body leans without any code here after the build. Unlit is for the brake
// lamps, whose colour should not depend on the light falling on them.
engine::GameObject& VehicleLook::AddPart(engine::Transform& parent, const char* name, std::shared_ptr<engine::Mesh> mesh, bool unlit) {
    engine::GameObject& part = gameObject().scene().CreateGameObject(name, &parent);
    // Taking the parent's layer keeps the part under the same layer filtering as the node it hangs
    // from.
    part.SetLayer(parent.gameObject().layer());
    part.AddComponent<engine::MeshFilter>().SetSharedMesh(std::move(mesh));
    auto material = std::make_shared<engine::Material>(engine::Shader::Find(unlit ? "Unlit/Color" : "Standard"));
    if (!unlit) material->SetFloat("_Glossiness", 0.35f);
    auto& renderer = part.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(std::move(material));
    renderer.shadowCastingMode = engine::MeshRenderer::ShadowCastingMode::Off;
    return part;
}

bool VehicleLook::BuildMotorbike() {
    Motorbike_Controller& bike = *GetComponent<Motorbike_Controller>();
    engine::Transform* front = bike.frontWheelTransform.Get();
    engine::Transform* rear = bike.rearWheelTransform.Get();
    const engine::WheelCollider* frontCollider = bike.frontWheelCollider.Get();
    const engine::WheelCollider* rearCollider = bike.rearWheelCollider.Get();
    // These four have no fallback, because the wheel positions and radii set the proportions of
    // the whole bike. The chassis, handlebars and lamp group may be missing.
    if (front == nullptr || rear == nullptr || frontCollider == nullptr || rearCollider == nullptr) {
        engine::Log::Error("VehicleLook on '" + gameObject().name +
                           "': its Motorbike_Controller needs frontWheelTransform, rearWheelTransform, frontWheelCollider and "
                           "rearWheelCollider to measure the bike; it stays undrawn");
        return false;
    }
    // The chassis is the node that leans, so everything is measured in its space and the body
    // hangs from it. Without one, the vehicle's own transform serves.
    engine::Transform& chassis = bike.chassis.Get() != nullptr ? bike.chassis->transform() : transform();

    MotorbikeFrame frame;
    frame.frontWheel = In(chassis, *front);
    frame.rearWheel = In(chassis, *rear);
    frame.frontRadius = frontCollider->radius;
    frame.rearRadius = rearCollider->radius;
    // Without their nodes the bar and the lamp go where a bike of this size has them.
    frame.handlebars = bike.handlebars.Get() != nullptr
                           ? In(chassis, bike.handlebars->transform())
                           : frame.frontWheel + engine::Vec3{0, 2.3f * frame.frontRadius, -0.35f};
    // The same sizes with the rear wheel at {0, 0, -0.69} put the lamp at {0, 0.54, -0.84}.
    frame.tailLamp = bike.brakelightGroup.Get() != nullptr ? In(chassis, bike.brakelightGroup->transform())
                                                           : frame.rearWheel + engine::Vec3{0, 1.8f * frame.rearRadius, -0.15f};
    const std::vector<SolidBox> boxes = SolidBoxes(gameObject(), chassis);
    // The first solid box in the hierarchy counts as the one round bike and rider, so reordering
    // colliders can change the rider's height: PoseRider sets the helmet by its top. With no box
    // the frame's defaults stand, their top at 0.5 + 0.45 = 0.95.
    if (!boxes.empty()) {
        frame.riderBoxCentre = boxes.front().centre;
        frame.riderBoxSize = boxes.front().size;
    }

    const VehiclePalette palette{engine::ToColor32(paintColor), engine::ToColor32(trimColor), engine::ToColor32(riderColor),
                                 engine::ToColor32(helmetColor)};
    const MotorbikeMeshes meshes = BuildMotorbikeMeshes(frame, palette);
    AddPart(chassis, kBodyName, meshes.body, false);
    // The width uses the same factor as the fork and swing arm in AddBike, which keeps them clear
    // of the tyre. At radius 0.3 the tyre reaches 0.075 to each side and the fork leg starts at
    // 0.0875.
    AddPart(*front, kWheelName, BuildWheelMesh(frame.frontRadius, frame.frontRadius * kBikeTyreWidthPerRadius), false);
    AddPart(*rear, kWheelName, BuildWheelMesh(frame.rearRadius, frame.rearRadius * kBikeTyreWidthPerRadius), false);
    if (engine::GameObject* lamps = bike.brakelightGroup.Get()) AddPart(lamps->transform(), kBrakeLampName, meshes.brakeLamp, true);
    return true;
}

bool VehicleLook::BuildCar() {
    Car_Controller& car = *GetComponent<Car_Controller>();
    // Front left, front right, rear left, rear right, the order CarFrame expects: BuildCarMeshes
    // averages entries 0 and 1 for the front axle and 2 and 3 for the rear. The colliders must
    // follow the same order, as index i pairs a node with its radius.
    const std::array<engine::Transform*, 4> nodes{car.FL_Wheel.Get(), car.FR_Wheel.Get(), car.RL_Wheel.Get(), car.RR_Wheel.Get()};
    const std::array<const engine::WheelCollider*, 4> colliders{car.FL_WheelCollider.Get(), car.FR_WheelCollider.Get(),
                                                                car.RL_WheelCollider.Get(), car.RR_WheelCollider.Get()};
    const std::vector<SolidBox> boxes = SolidBoxes(gameObject(), transform());
    const bool wheelsSet = std::none_of(nodes.begin(), nodes.end(), [](auto* n) { return n == nullptr; }) &&
                           std::none_of(colliders.begin(), colliders.end(), [](auto* c) { return c == nullptr; });
    if (!wheelsSet || boxes.empty()) {
        engine::Log::Error("VehicleLook on '" + gameObject().name +
                           "': its Car_Controller needs all four visual wheels (FL_Wheel ...) and wheel colliders, and the car a "
                           "solid BoxCollider for its body, to measure the car; it stays undrawn");
        return false;
    }

    CarFrame frame;
    for (std::size_t i = 0; i < 4; ++i) {
        frame.wheels[i] = In(transform(), *nodes[i]);
        frame.radii[i] = colliders[i]->radius;
    }
    // The biggest box is the body; a box standing above its middle is the cabin.
    const auto volume = [](const SolidBox& b) { return b.size.x * b.size.y * b.size.z; };
    // The check above guarantees at least one box, so the result can be dereferenced. Of equally
    // big boxes the first in the hierarchy wins.
    const SolidBox& body = *std::max_element(boxes.begin(), boxes.end(), [&](const SolidBox& a, const SolidBox& b) { return volume(a) < volume(b); });
    frame.body = {body.centre, body.size};
    // The centre has to lie more than four fifths of the way from the body's middle to its top:
    // for a body centred at 0.5 and 0.6 high, above 0.74. The highest such box wins. If none
    // passes, cabin stays empty and BuildCarMeshes falls back on DefaultCabin.
    for (const SolidBox& b : boxes)
        if (b.centre.y > body.centre.y + body.size.y * 0.5f * 0.8f && (!frame.cabin || b.centre.y > frame.cabin->centre.y))
            frame.cabin = CarBox{b.centre, b.size};
    // BuildCarMeshes subtracts this position from the lamps, because their mesh will hang from
    // this very node. With the body's back at -2 and the node at z = -1.8, they sit at -0.212 in
    // the node's space.
    if (engine::GameObject* lamps = car.brakelightGroup.Get()) frame.brakeLamps = In(transform(), lamps->transform());

    const VehiclePalette palette{engine::ToColor32(paintColor), engine::ToColor32(trimColor), engine::ToColor32(riderColor),
                                 engine::ToColor32(helmetColor)};
    const CarMeshes meshes = BuildCarMeshes(frame, palette);
    AddPart(transform(), kBodyName, meshes.body, false);
    // Wheels of one size share one mesh.
    std::map<float, std::shared_ptr<engine::Mesh>> wheelMeshes;
    for (std::size_t i = 0; i < 4; ++i) {
        // A radius not seen before gets a null entry, filled on the next line. The match is exact,
        // so 0.3 and 0.31 get separate meshes.
        auto& mesh = wheelMeshes[frame.radii[i]];
        if (!mesh) mesh = BuildWheelMesh(frame.radii[i], frame.radii[i] * kCarTyreWidthPerRadius);
        // The pointer is copied, not moved, so the map still holds the mesh for the next wheel of
        // that size.
        AddPart(*nodes[i], kWheelName, mesh, false);
    }
    // Without a lamp group the brake-lamp mesh is simply dropped, and the car still counts as
    // built.
    if (engine::GameObject* lamps = car.brakelightGroup.Get()) AddPart(lamps->transform(), kBrakeLampName, meshes.brakeLamps, true);
    return true;
}

}  // namespace Velrun
