#pragma once
// FrameLoop: the windowed (and offscreen) main loop. Each frame: SDL events into input
// and the window, World::Tick with the real time the last frame took, every camera
// drawn (Renderer::RenderFrame), the frame shown, then a wait so that frames start at
// Time::targetFrameRate when vertical sync does not pace them already.
//
// Input is sampled by the world's frame-start hook (world.AddFrameStartHook(&Input::BeginFrame)),
// which the caller installs once, as for a headless run.

#include <functional>

namespace engine {

class World;
class Window;

struct FrameLoopOptions {
    // 0: each frame advances the world by the real time since the previous frame
    // started; above 0, by exactly this many seconds (captures that must repeat exactly).
    float fixedFrameTime = 0;
    long maxFrames = -1;  // stop after this many frames; -1 runs until quit
    // After a frame is drawn and before it is shown (the time to read its pixels), with
    // the frame's number from 1; returning false ends the loop after this frame.
    std::function<bool(long frame)> afterRender;
};

class FrameLoop {
public:
    FrameLoop(World& world, Window& window);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The loop that is running, or null.
    static FrameLoop* Current();

    // Runs frames until the window is closed, RequestQuit is called, afterRender says
    // stop or maxFrames are done; returns the number of frames run.
    long Run(const FrameLoopOptions& options = {});
    // Ends the loop after the frame in progress.
    void RequestQuit() { quit_ = true; }

private:
    World& world_;
    Window& window_;
    FrameLoop* previous_;
    bool quit_ = false;
};

}  // namespace engine
