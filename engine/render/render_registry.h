#pragma once
// Internal to engine/render: the live cameras, mesh renderers and lights of every
// scene. A component is listed from OnEnable to OnDisable, so a listed one is always
// enabled on an active object of a running scene. Cameras and lights are kept in
// creation order; renderers in an order that depends only on the sequence of
// enabling and disabling (never on addresses).

#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;

class RenderRegistry {
public:
    static void Add(Camera& camera);
    static void Remove(Camera& camera);
    static const std::vector<Camera*>& Cameras();

    static void Add(Light& light);
    static void Remove(Light& light);
    static const std::vector<Light*>& Lights();

    static void Add(MeshRenderer& renderer);
    static void Remove(MeshRenderer& renderer);
    static const std::vector<MeshRenderer*>& Renderers();
};

}  // namespace engine
