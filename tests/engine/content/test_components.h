#pragma once
// Component types that exist only in the content tests, registered by the tests that
// use them.

#include <array>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace engine::content_test {

// An asset type with a loader that returns the file's text.
struct Blob {
    static constexpr std::string_view kAssetType = "TestBlob";
    std::string contents;
};

enum class Mode { Circuit, Sprint, Drift };
constexpr auto EnumNames(Mode) { return std::to_array<std::string_view>({"Circuit", "Sprint", "Drift"}); }

struct Lap {
    float time = 0;  // s
    int number = 0;
    Mode mode = Mode::Circuit;
    Handle<Transform> marker;
    void Reflect(FieldVisitor& v) {
        Field(v, "time", time);
        Field(v, "number", number);
        Field(v, "mode", mode);
        Field(v, "marker", marker);
    }
};

// One field of every kind the reflection supports.
class Everything : public Behaviour {
    ENGINE_COMPONENT(Everything)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    double distance = 0;
    std::string label;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Vec4 v4{0, 0, 0, 0};
    Quat rotation = kQuatIdentity;
    Color tint;
    Mode mode = Mode::Circuit;
    Handle<GameObject> target;
    Handle<Transform> point;
    Handle<Everything> peer;
    AssetRef<Blob> blob;
    std::vector<int> numbers;
    std::vector<Mode> modes;
    std::vector<Handle<Transform>> points;
    std::vector<Lap> laps;
    Lap best;
    int awakeCount = 0;

    void Reflect(FieldVisitor& v) override {
        Field(v, "flag", flag);
        Field(v, "count", count);
        Field(v, "speed", speed);
        Field(v, "distance", distance);
        Field(v, "label", label);
        Field(v, "v2", v2);
        Field(v, "v3", v3);
        Field(v, "v4", v4);
        Field(v, "rotation", rotation);
        Field(v, "tint", tint);
        Field(v, "mode", mode);
        Field(v, "target", target);
        Field(v, "point", point);
        Field(v, "peer", peer);
        Field(v, "blob", blob);
        Field(v, "numbers", numbers);
        Field(v, "modes", modes);
        Field(v, "points", points);
        Field(v, "laps", laps);
        Field(v, "best", best);
    }
    void Awake() override { ++awakeCount; }
};

// Writes "<object>.<type>" into a shared journal when it wakes, and the thread it woke on.
class Probe : public Behaviour {
    ENGINE_COMPONENT(Probe)
public:
    static inline std::vector<std::string>* journal = nullptr;
    static inline std::thread::id awakeThread;
    // Class-wide, like the values the game keeps across scene changes.
    static inline int survivingValue = 0;

    void Awake() override {
        awakeThread = std::this_thread::get_id();
        if (journal != nullptr) journal->push_back(gameObject().name + "." + std::string(TypeName()));
    }
};
class EarlyProbe : public Probe {
    ENGINE_COMPONENT(EarlyProbe)
};
class LateProbe : public Probe {
    ENGINE_COMPONENT(LateProbe)
};

inline void RegisterTestTypes() {
    ComponentRegistry::Register<Everything>();
    ComponentRegistry::Register<Probe>();
    ComponentRegistry::Register<EarlyProbe>();
    ComponentRegistry::Register<LateProbe>();
    Assets::RegisterLoader(std::string(Blob::kAssetType), [](const std::string& path) -> Result<std::shared_ptr<void>> {
        std::optional<std::string> text = Resources::LoadText(path);
        if (!text) return LoadError{path, 0, 0, "", "no such blob"};
        return std::shared_ptr<void>(std::make_shared<Blob>(Blob{*text}));
    });
}

// A project file for tests: the probes run in a set order and build list entries name
// the scenes the tests write.
inline std::string TestProject(std::string_view buildList = R"("First", "Second")") {
    return R"({
  "layers": {"Default": 0, "IgnoreCollision": 8, "Track": 9},
  "collidesOnlyWith": {"IgnoreCollision": ["Track"]},
  "tags": ["Untagged", "Player", "FinishLine"],
  "executionOrder": {"EarlyProbe": -10, "LateProbe": 10},
  "fixedTimestep": 0.02,
  "queriesHitTriggers": false,
  "buildList": [)" + std::string(buildList) + R"(]
})";
}

}  // namespace engine::content_test
