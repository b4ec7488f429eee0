#pragma once
// A scene loading in the background. The file is read and parsed on a worker thread;
// the objects are built and the scene switched on the main thread, at the end of a
// frame (SceneManager polls every operation once per frame).
//
//     progress  0..0.9 while the file is read and parsed; stays at 0.9 while
//               allowSceneActivation is false; 1 once the new scene is active
//     isDone    the new scene is active, or the load failed (error() says why and
//               the current scene goes on running)

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/json_document.h"
#include "engine/content/load_result.h"

namespace engine {

class World;

class AsyncOperation {
public:
    // When false, the parsed scene waits at progress 0.9 until it is set back to true.
    bool allowSceneActivation = true;

    float progress() const;
    bool isDone() const { return done_; }
    const std::optional<LoadError>& error() const { return error_; }
    const std::string& sceneName() const { return sceneName_; }
    int buildIndex() const { return buildIndex_; }

private:
    friend class SceneManager;
    static constexpr float kParsedProgress = 0.9f;

    std::string sceneName_;
    int buildIndex_ = -1;
    World* world_ = nullptr;  // compared only, never followed: the world the scene is for
    // Written by the worker thread; the fraction of reading and parsing done (0..1).
    std::shared_ptr<std::atomic<float>> parsed_ = std::make_shared<std::atomic<float>>(0.0f);
    std::future<Result<JsonDocument>> parsing_;
    std::optional<JsonDocument> document_;
    std::optional<LoadError> error_;
    bool done_ = false;
};

}  // namespace engine
