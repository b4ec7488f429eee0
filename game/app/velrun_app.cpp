/*
 * Reads the command line, sets up what the chosen job needs and returns that job's exit status.
 * Help and track validation are answered before a world exists. The other modes share one start-up
 * sequence: random seed, preferences, silent audio, then component registration and the scene
 * manager. Only after that does the job itself run, on the world created here, which outlives it.
 */
#include "game/app/velrun_app.h"

#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/platform/headless_runner.h"
#include "engine/prefs/preference_path.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/prefs/preference_store.h"
#include "game/app/headless_race.h"
#include "game/app/launch_options.h"
#include "game/app/race_bench.h"
#include "game/app/register_game_components.h"
#include "game/app/render_bench.h"
#include "game/app/screenshot.h"
#include "game/app/windowed_game.h"
#include "game/race/track/track_validator.h"

namespace Velrun {
namespace {

constexpr const char* kDefaultScene = "Demo";

// Has to run before a race is started, because StartRaceScene writes the vehicle, race type and
// other choices into the current preference store.
void StartPreferences(const LaunchOptions& options) {
    if (options.dataDir) {
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenFile(engine::DefaultPreferencePath(options.dataDir->string())));
    } else {
        // Headless runs leave the player's own preferences alone.
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
    }
}

bool StartContent(engine::World& world) {
    engine::RegisterEngineComponents();
    // The game's synthesised sounds take over the clip loader, so the engine's goes first.
    engine::RegisterAudioClipLoader();
    engine::RegisterRenderAssetLoaders();
    RegisterGameComponents();
    // Comes last so that the component types and loaders are already registered when scenes are
    // read. A false result makes RunVelrun exit with 2.
    return engine::SceneManager::Initialise(world, engine::Resources::ContentRoot());
}

int ListScenes() {
    for (const auto& name : engine::SceneManager::BuildList()) std::printf("%s\n", name.c_str());
    return 0;
}

// Steps a scene without setting up a race. The defaults of 10 s at 1/60 s per frame come to about
// 600 frames; a scene that doesn't load gives status 2.
int RunHeadlessScene(engine::World& world, const LaunchOptions& options) {
    const std::string scene = options.scene.empty() ? kDefaultScene : options.scene;
    if (!engine::SceneManager::LoadSceneNow(scene)) return 2;
    engine::HeadlessRun run;
    run.seconds = options.seconds;
    run.frameTime = options.frameTime;
    const engine::HeadlessSummary summary = engine::RunHeadless(world, run);
    std::fputs(engine::FormatSummary(summary).c_str(), stdout);
    return 0;
}

}  // namespace

int RunVelrun(int argc, const char* const* argv) {
    LaunchOptions options;
    std::string error;
    // Bad arguments print the usage to stderr with status 2, while a request for help prints the
    // same text to stdout with status 0.
    if (!ReadLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "velrun: %s\n%s", error.c_str(), MakeCommandLine().Usage("velrun").c_str());
        return 2;
    }
    if (options.mode == LaunchMode::Help) {
        std::fputs(MakeCommandLine().Usage("velrun").c_str(), stdout);
        return 0;
    }
    if (options.mode == LaunchMode::ValidateTrack) return ValidateTrackCommand(options.trackFile);

    engine::World world;
    world.AddFrameStartHook(&engine::Input::BeginFrame);
    // Seeded before any content is loaded, so random draws made during loading repeat as well.
    // Without a seed the generator is left as it is, and the two benches then apply their own.
    if (options.seed) engine::SeedGlobalRandom(static_cast<uint64_t>(*options.seed));
    StartPreferences(options);
    // The headless runner makes no sound; the windowed game opens the device.
    engine::Audio::Initialise("null");
    if (!StartContent(world)) return 2;

    if (options.mode == LaunchMode::ListScenes) return ListScenes();
    if (options.mode == LaunchMode::HeadlessRace) return RunHeadlessRace(world, options);
    if (options.mode == LaunchMode::Bench) return RunRaceBench(world, options);
    if (options.mode == LaunchMode::Windowed) return RunWindowedGame(world, options);
    if (options.mode == LaunchMode::Screenshot) return RunScreenshot(world, options);
    if (options.mode == LaunchMode::BenchRender) return RunRenderBench(world, options);
    // Headless is the one mode left at this point; a new LaunchMode without its own line above
    // would end up here too.
    return RunHeadlessScene(world, options);
}

}  // namespace Velrun
