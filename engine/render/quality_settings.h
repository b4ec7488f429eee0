#pragma once
// QualitySettings: how much the renderer does per frame. Main thread only.

#include <functional>

namespace engine {

class QualitySettings {
public:
    // Lights evaluated per pixel in a pass; the others that reach the pass are
    // evaluated per vertex (cheaper, coarser). Mirror images set it to 0 while they render.
    static int pixelLightCount() { return pixelLightCount_; }
    static void SetPixelLightCount(int count) { pixelLightCount_ = count < 0 ? 0 : count; }

    // 0: frames are not tied to the display (Time::targetFrameRate paces them);
    // 1: one frame per display refresh; 2: one per two refreshes.
    static int vSyncCount() { return vSyncCount_; }
    static void SetVSyncCount(int count);

    // The window applies the vertical sync setting; without one it is only recorded.
    static void SetVSyncHandler(std::function<void(int)> handler);

private:
    static inline int pixelLightCount_ = 4;
    static inline int vSyncCount_ = 1;
};

}  // namespace engine
