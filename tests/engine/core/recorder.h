#pragma once
// A behaviour that writes every lifecycle callback it receives into a shared journal,
// so that tests can assert the exact order of calls.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace engine::test {

class Recorder : public Behaviour {
    ENGINE_COMPONENT(Recorder)
public:
    Recorder() = default;
    explicit Recorder(std::vector<std::string>* j, std::string l = {}) : journal(j), label(std::move(l)) {}

    std::vector<std::string>* journal = nullptr;
    std::string label;

    void Note(const char* what) {
        if (journal != nullptr) journal->push_back((label.empty() ? gameObject().name : label) + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// A second type, so that execution order by type can be shown.
class EarlyRecorder : public Recorder {
    ENGINE_COMPONENT(EarlyRecorder)
public:
    using Recorder::Recorder;
};

template <class T = Recorder>
T& AddRecorder(GameObject& go, std::vector<std::string>& journal, std::string label = {}) {
    return go.AddComponent<T>(&journal, std::move(label));
}

}  // namespace engine::test
