#pragma once
// Scene and prefab files: JSON documents of objects, their components and the values
// of the components' reflected fields.
//
// Scene file (content/scenes/<Name>.json)      Prefab file (content/<Folder>/<Name>.json)
//     { "objects": [ object, ... ] }               { "root": object }
//
// object (every member optional):
//     "name":       "Race Manager"              default "GameObject"
//     "id":         "manager"                   unique in the file; target of {"id": ..}
//     "prefab":     "PlayerVehicles/Bike"       the object is a copy of that template;
//                                               the members below then override or add
//     "tag":        "Player"                    one of project.json "tags"
//     "layer":      "IgnoreCollision"           a layer name of project.json "layers"
//     "active":     false                       default true
//     "transform":  { "position": [x, y, z], "rotation": rotation, "scale": [x, y, z] }
//                                               local to the parent; metres, degrees
//     "components": [ { "type": "RaceManager", "enabled": false, field: value, ... } ]
//     "children":   [ object, ... ]
//
// Field values by the field's C++ type (absent fields keep the value the component's
// constructor gave them):
//     bool true/false; int a whole number; float/double a number; std::string a text
//     enum          its value's name: "Circuit"
//     Vec2/3/4      [x, y, z] or {"x": .., "y": .., "z": ..}
//     Quat          Euler angles in degrees [pitch, yaw, roll], {"euler": [...]}, or
//                   {"x", "y", "z", "w"}
//     Color         {"r", "g", "b", "a"} (0..1, "a" defaults to 1) or "#RRGGBB[AA]"
//     std::vector   a list [ value, ... ]
//     struct        an object of its own fields
//     Handle<T>     null; "Root/Child/Grandchild" (names from a root object of this
//                   file); {"id": "manager"}; or {"prefab": "PlayerVehicles/Bike"}
//                   (the template's root). A component-typed field given an object
//                   takes that object's component of the field's type.
//     AssetRef<T>   {"asset": "path"} through the loader of T's asset type, or null
// "type" and "enabled" are the component entry's own members, so no reflected field may
// use those names. // and /* */ comments are allowed.
//
// Any error (syntax, unknown component type or field, wrong kind of value, unknown
// enum, tag or layer name, a reference that leads nowhere, a prefab or asset that does
// not load) stops the load: the result names the file, line, JSON pointer, object and
// field, and nothing half-built is kept.
//
// Objects are built on the main thread into a scene that is not running, so nothing
// wakes until the scene starts; then every object wakes in one pass in the project's
// execution order.

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/json_document.h"
#include "engine/content/load_result.h"
#include "engine/core/project_settings.h"
#include "engine/core/scene.h"

namespace engine {

// A new scene holding the document's objects; it has not started.
Result<std::unique_ptr<Scene>> BuildScene(const JsonDocument& doc, std::string name, int buildIndex, const ProjectSettings& settings);
Result<std::unique_ptr<Scene>> LoadSceneFile(const std::filesystem::path& file, std::string name, int buildIndex,
                                             const ProjectSettings& settings);

// Builds a prefab document's root into scene, which must not be running (an asset
// scene). On failure nothing is left in the scene.
Result<GameObject*> BuildPrefab(const JsonDocument& doc, Scene& scene, const ProjectSettings& settings);

// The reverse, for tools that generate content: every object of the scene (or the
// hierarchy under root), written so that loading it gives the same objects and field
// values. References to objects inside get ids; references to templates loaded through
// Resources are written as {"prefab": ..}; anything else referenced is an error. The
// errors carry the object and field in the message and no file.
Result<nlohmann::json> SceneToJson(const Scene& scene, const ProjectSettings& settings);
Result<nlohmann::json> PrefabToJson(const GameObject& root, const ProjectSettings& settings);
// Writes the document indented, making the file's folder when needed.
Result<> SaveJsonFile(const nlohmann::json& document, const std::filesystem::path& file);

}  // namespace engine
