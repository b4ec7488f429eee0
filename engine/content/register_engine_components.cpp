// Kept apart from the registry so that modules adding their types touch only this list.

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/content/component_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system_renderer.h"
#include "engine/render/skybox.h"
#include "engine/render/text_mesh.h"

namespace engine {

// Registers the component types listed below with ComponentRegistry, one call per type. Scene and
// prefab files name components by type, and an unknown type name stops their load, so this has to
// run before the first file that uses one of these components is built. The list is written out by
// hand: a new engine component needs its header included above and its own line here, because
// Register is instantiated with the class itself and nothing in this function discovers types.
void RegisterEngineComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
    ComponentRegistry::Register<ParticleSystem>();
    ComponentRegistry::Register<Rigidbody>();
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<MeshCollider>();
    ComponentRegistry::Register<TerrainCollider>();
    ComponentRegistry::Register<Terrain>();
    ComponentRegistry::Register<WheelCollider>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Light>();
    ComponentRegistry::Register<MeshFilter>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<ParticleSystemRenderer>();
    ComponentRegistry::Register<Skybox>();
    ComponentRegistry::Register<TextMesh>();
}

}  // namespace engine
