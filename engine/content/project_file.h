#pragma once
// content/project.json: the project settings every scene runs with and the build list.
//
//     {
//       "layers": { "Default": 0, "IgnoreCollision": 8, "Track": 9, ... },
//       "collidesOnlyWith": { "IgnoreCollision": ["Track"] },
//       "tags": ["Untagged", "Player", ...],
//       "executionOrder": { "RaceManager": -100 },
//       "fixedTimestep": 0.02,
//       "queriesHitTriggers": false,
//       "buildList": ["Splash", "CarMenu", "Race", ...]
//     }
//
// "layers" names every layer in use (slots 0..31; unnamed slots are unused).
// "collidesOnlyWith" restricts a layer to colliding with the listed layers only; a
// pair collides when neither layer's list leaves the other out, and layers without a
// list collide with everything. "tags" lists every tag and must contain "Untagged".
// Every member is required except "collidesOnlyWith" and "executionOrder"; unknown
// members are errors, so that a misspelt one is not silently ignored.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/core/project_settings.h"

namespace engine {

struct ProjectFile {
    ProjectSettings settings;
    std::vector<std::string> buildList;  // scene names; index = build index
};

Result<ProjectFile> LoadProjectFile(const std::filesystem::path& file);

// The settings part only; settings is left as it was when the file has an error.
Result<> LoadProjectSettings(const std::filesystem::path& file, ProjectSettings& settings);

}  // namespace engine
