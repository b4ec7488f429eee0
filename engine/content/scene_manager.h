#pragma once
// Scenes by build index or name. Initialise reads content/project.json into the
// world's settings and the build list; scene <Name> is the file
// <content root>/scenes/<Name>.json.
//
// A scene change replaces the whole active scene: the old one is torn down (OnDisable,
// OnDestroy) and the new one built from its file, so only class-wide (static) values
// and objects moved to the persistent scene survive it. A name or index that is not
// in the build list, or a file that does not load, is logged as an error naming it,
// and the current scene goes on running.
//
// Loads go to the current World (World::Current()), the one given to Initialise.
// Main thread only; the reading and parsing of LoadSceneAsync runs on a worker.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/async_operation.h"
#include "engine/content/load_result.h"

namespace engine {

class Scene;
class World;

class SceneManager {
public:
    // Loads <contentRoot>/project.json into world.settings (and the fixed step into the
    // world's clock) and the build list, makes contentRoot the root of Resources, and
    // hooks the world's frame loop to finish background loads. Returns false, with the
    // error logged and nothing changed, when the project file does not load.
    static bool Initialise(World& world, const std::filesystem::path& contentRoot);

    static const std::vector<std::string>& BuildList();
    static int sceneCountInBuildSettings();
    // "" when the index is outside the build list.
    static std::string SceneNameByIndex(int index);
    // -1 when the name is not in the build list.
    static int BuildIndexOf(std::string_view name);
    static std::filesystem::path ScenePath(std::string_view name);

    static Scene& GetActiveScene();

    // Builds the scene at once and switches to it at the end of the current frame.
    static void LoadScene(int index);
    static void LoadScene(std::string_view name);
    // Builds the scene and switches to it now, for tools and tests outside the frame
    // loop (never from inside a component callback: the caller would be destroyed).
    static bool LoadSceneNow(std::string_view name);
    // Reads and parses in the background; the switch happens at the end of the frame
    // in which the parsing is found finished (and allowSceneActivation is true). Never
    // null: a name that is not in the build list gives an operation that is done with
    // an error.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    // Builds a scene of the build list without activating it: the new scene has not
    // started.
    static Result<std::unique_ptr<Scene>> BuildSceneByName(std::string_view name);

private:
    static void Poll();
    static std::shared_ptr<AsyncOperation> StartAsync(std::string name, int index);
};

}  // namespace engine
