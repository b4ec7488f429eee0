#pragma once
// Internal to engine/audio: once per frame, after LateUpdate, hands the listener's pose
// and the global volume to the back end, then the parameters of every live source of
// its scene (position, volume, pitch, distances). A scene gets one as soon as it holds
// a live source or listener.

#include "engine/core/scene.h"

namespace engine {

class AudioSceneService final : public SceneService {
public:
    explicit AudioSceneService(Scene& scene) : scene_(scene) {}
    void FrameEnd() override;

private:
    Scene& scene_;
};

}  // namespace engine
