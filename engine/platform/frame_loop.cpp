#include "engine/platform/frame_loop.h"

#include <SDL.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/sdl_event_pump.h"
#include "engine/platform/window.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

FrameLoop* g_current = nullptr;

double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// Sleeps most of the way, then spins the last stretch: SDL_Delay may oversleep by a
// millisecond or two, which at 60 frames per second is a tenth of a frame.
void SleepUntil(double deadline) {
    constexpr double kSpin = 0.002;  // s
    for (double now = Now(); now < deadline; now = Now()) {
        const double left = deadline - now;
        if (left > kSpin) SDL_Delay(static_cast<Uint32>((left - kSpin) * 1000.0));
    }
}

}  // namespace

FrameLoop::FrameLoop(World& world, Window& window) : world_(world), window_(window), previous_(g_current) { g_current = this; }

FrameLoop::~FrameLoop() { g_current = previous_; }

FrameLoop* FrameLoop::Current() { return g_current; }

long FrameLoop::Run(const FrameLoopOptions& options) {
    SdlEventPump pump(window_);
    quit_ = false;
    long frames = 0;
    double frameStart = Now();
    // The first frame has no previous one to measure: it counts as one target frame.
    const int target = Time::targetFrameRate();
    double lastFrameTime = target > 0 ? 1.0 / target : 1.0 / 60.0;
    while (!quit_ && (options.maxFrames < 0 || frames < options.maxFrames)) {
        if (!pump.Pump()) break;
        const float dt = options.fixedFrameTime > 0 ? options.fixedFrameTime : static_cast<float>(lastFrameTime);
        world_.Tick(dt);
        Renderer::RenderFrame();
        ++frames;
        if (options.afterRender && !options.afterRender(frames)) quit_ = true;
        window_.Present();

        // Vertical sync paces a real display; otherwise the target frame rate does.
        const int rate = Time::targetFrameRate();
        const bool vsyncPaces = QualitySettings::vSyncCount() > 0 && !window_.offscreen();
        if (rate > 0 && !vsyncPaces && options.fixedFrameTime <= 0) SleepUntil(frameStart + 1.0 / rate);
        const double now = Now();
        lastFrameTime = now - frameStart;
        frameStart = now;
    }
    return frames;
}

}  // namespace engine
