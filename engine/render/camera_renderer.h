#pragma once
// Internal to engine/render: one camera pass. Culls the live renderers by the camera's
// mask and view, calls OnWillRenderObject on the behaviours of each visible object (a
// callback may render another camera: passes nest), then sorts the draws - opaque by
// queue, shader, material and mesh; blended ones back to front - and hands them to
// the back end. Working lists are kept per nesting level and reused, so a pass
// allocates nothing once they have grown.

#include <cstdint>

#include "engine/render/renderer.h"

namespace engine {

class Camera;

class CameraRenderer {
public:
    static void Render(Camera& camera);
    // Starts a new frame's statistics and visibility marks.
    static void BeginFrame();
    static RenderStats& Stats();
    static void SetCurrentCamera(Camera* camera);
};

}  // namespace engine
