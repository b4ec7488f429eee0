#pragma once
// Renderer: the render server, chosen by name at start-up. Without Initialise the null
// back end serves, so headless runs and tests need no set-up.
//
//     Window::Open(settings);       // makes the GL context current (engine/platform)
//     Renderer::Initialise("gl");   // OpenGL 3.3 core or OpenGL ES 3.0, whichever the context is
//     Renderer::Initialise("null"); // headless: cameras still compute, nothing is drawn
//
// The frame loop calls RenderFrame once per frame after World::Tick. Main thread only.

#include <memory>
#include <string_view>

#include "engine/render/gpu_slot.h"
#include "engine/render/render_backend.h"

namespace engine {

class Mesh;

struct RenderStats {
    int cameras = 0;    // camera passes, manual renders and mirror images included
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;     // renderers left out by the culling mask or the view
};

class Renderer {
public:
    // "gl" needs a current OpenGL (ES) context; false, keeping the back end there is and
    // logging why, when there is none or the GL back end cannot start. An unknown name
    // is an error too.
    static bool Initialise(std::string_view backend);
    // Back to the null back end (before the GL context goes away).
    static void Shutdown();
    // A back end made elsewhere (tests use one that records the draws).
    static void Install(std::unique_ptr<RenderBackend> backend);

    static RenderBackend& Backend();
    static std::string_view BackendName();

    // Draws every enabled camera: those with a target texture first, then the screen
    // cameras, each group by rising depth (ties in creation order). With no screen
    // camera the screen is cleared to black.
    static void RenderFrame();
    // What was drawn since the last RenderFrame began.
    static const RenderStats& stats();

    // Triangles wind the other way round (a mirror image flips them); set around a
    // manual Render of a mirrored view.
    static bool invertCulling();
    static void SetInvertCulling(bool invert);

    // Called when a mesh or texture goes away.
    static void Release(GpuSlot& slot);
    // See Mesh::UploadMeshData.
    static void Upload(Mesh& mesh);

    // A run that will never draw (the headless race) says so before it loads its scene;
    // builders of drawn-only meshes may then leave them out, as they are pure memory
    // there. Off by default: tests on the null back end still see every renderer.
    static bool neverDraws();
    static void SetNeverDraws(bool never);
};

}  // namespace engine
