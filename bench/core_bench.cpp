// Costs of the frame loop and of template instantiation.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/math/rotation.h"

namespace {

using namespace engine;

// Frame and fixed-step work of a typical small behaviour: read the pose, integrate.
class Spinner : public Behaviour {
    ENGINE_COMPONENT(Spinner)
public:
    float speed = 90;  // degrees per second
    float angle = 0;
    void Update() override {
        angle += speed * Time::deltaTime();
        // A single subtraction is enough while a frame adds under 360 degrees; 90 per second over
        // 0.02 s adds 1.8.
        if (angle > 360) angle -= 360;
    }
    void FixedUpdate() override { angle += 0.001f * transform().position().x; }
};
// Inherits both callbacks unchanged, so each object carries a further component type doing the
// same work.
class Bobber : public Spinner {
    ENGINE_COMPONENT(Bobber)
};
class Follower : public Spinner {
    ENGINE_COMPONENT(Follower)
public:
    // Moves the object every frame, so the position that FixedUpdate reads keeps changing.
    void LateUpdate() override { transform().SetLocalPosition({angle * 0.001f, 0, 0}); }
};

void BM_FrameWith1000ObjectsOf3Behaviours(benchmark::State& state) {
    World world;
    Scene& s = world.activeScene();
    for (int i = 0; i < 1000; ++i) {
        GameObject& go = s.CreateGameObject("Object");
        go.AddComponent<Spinner>();
        go.AddComponent<Bobber>();
        go.AddComponent<Follower>();
    }
    // One frame runs untimed, which keeps first-frame work out of the figures.
    world.Tick(0.02f);
    for (auto _ : state) world.Tick(0.02f);  // one fixed step per frame
    // 1000 objects times 3 behaviours, so the rate is per behaviour per frame.
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_FrameWith1000ObjectsOf3Behaviours)->Unit(benchmark::kMicrosecond);

void BM_Instantiate50NodeTemplate(benchmark::State& state) {
    World world;
    Scene assets("Assets");
    GameObject& root = assets.CreateGameObject("Template");
    Transform* parent = &root.transform();
    for (int i = 1; i < 50; ++i) {
        // Every fifth node hangs off the root and the others chain: 1 to 4 nest, 5 restarts at the
        // root, 6 to 9 nest below it.
        GameObject& node = assets.CreateGameObject("Node", i % 5 == 0 ? &root.transform() : parent);
        node.AddComponent<Spinner>();
        parent = &node.transform();
    }
    for (auto _ : state) {
        GameObject& copy = Instantiate(root, {1, 2, 3}, Euler(0, 45, 0));
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        // Removed untimed in each iteration, so the scene does not grow as copies are made.
        world.activeScene().DestroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50NodeTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
