// Content: the build list, scenes and prefabs from JSON, checked completely before anything of them
// reaches the live world.
//
// content/build.json   {"scenes": ["Start", "Menu", ...]}            build index = position
// content/scenes/NAME.json   {"objects": [OBJECT, ...]}
// content/prefabs/KIND/NAME.json  OBJECT                     (the prefab's root; named "KIND/NAME")
//
// OBJECT:
//   {"name": "Player", "tag": "Player", "layer": 11, "active": true,
//    "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "FPSPlayer", "enabled": true, "hitPoints": 100, "painFade": "Player/Camera"}],
//    "children": [OBJECT, ...]}
// or a prefab instance, which may rename, place and override fields of the prefab's objects:
//   {"prefab": "player/Player", "name": "Player", "transform": {...}, "active": true,
//    "overrides": {"FPSPlayer": {"hitPoints": 150}, "Camera/SmoothMouseLook": {"sensitivity": 3}}}
//   (an override key is a path inside the prefab ending in a component type; the type alone is the root)
// or a scene part: a prefab of several roots, {"objects": [OBJECT, ...]}, that scenes share. It is
// placed at the top of a scene, its objects become the scene's roots and speak the scene's paths,
// and the scene may override their fields:
//   {"prefab": "missions/MissionScene", "overrides": {"GameManager/GameManager": {"testLevel": true}}}
//
// Field values follow the field's type (see engine/core/reflect.h); layers, layer masks and pool
// entries may be written by name (see name_tables.h). References name objects by their
// path from a scene root ("Player/Camera"); inside a prefab, by the path from the prefab root, and a
// path that starts with '/' ("/Player/Camera") names an object of the scene from inside a prefab.
// Any error names the file, the object path, the component and the field, and what was expected.
//
//   engine::Content content(std::make_shared<engine::DirectoryAssetSource>(contentDir));
//   engine::ContentLibrary::Bind(&content);
//   world.SetSceneSource(&content);                    // SceneManager::LoadScene("Menu") reads from it
//   GameObject* grenade = content.InstantiatePrefab("weapons/Grenade", hand);
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/name_tables.h"
#include "engine/core/scene.h"

namespace engine {

class GameObject;
class Transform;

struct ContentError {
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    std::string message;
    std::string ToString() const;
};

class Content final : public SceneSource {
public:
    // Reads build.json; on failure the build list is empty and `error` says why.
    explicit Content(std::shared_ptr<AssetSource> assets);
    const AssetSource& assets() const { return *assets_; }
    std::shared_ptr<AssetSource> sharedAssets() const { return assets_; }
    bool ok() const { return buildError_.empty(); }
    // The layer and pool names content may write in place of numbers (see name_tables.h).
    const NameTables& names() const { return names_; }
    const std::string& buildListError() const { return buildError_; }

    int SceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::string SceneNameAt(int buildIndex) const override;
    int BuildIndexOf(std::string_view name) const override;
    std::unique_ptr<PendingScene> Begin(std::string_view name) override;

    // Builds a scene from JSON text (tests; `file` names it in errors) without touching the world.
    std::unique_ptr<PendingScene> BeginFromText(std::string text, std::string file);

    // A prefab instance, live at once in the active scene (or, with `active` false, switched off and
    // not yet woken: a pooled copy). Null (and one log line) when the prefab is missing or malformed.
    GameObject* InstantiatePrefab(std::string_view prefabName, GameObject* parent = nullptr,
                                  bool active = true);

private:
    std::shared_ptr<AssetSource> assets_;
    std::vector<std::string> scenes_;
    NameTables names_;
    std::string buildError_;
};

// The prefab an asset path names, as prefab instances and InstantiatePrefab write it:
// "prefabs/pool/PoolShell.json" names "pool/PoolShell". Empty when the path is not a prefab file.
std::string PrefabNameOf(std::string_view assetPath);

// A live copy of `original` and everything under it, under `parent` (or a root of the active scene):
// every registered field is copied, and references into the copied tree point at the copies.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

// The loaded content the running game uses (set by the app and the test harness).
namespace ContentLibrary {
void Bind(Content* content);
Content* Bound();
}  // namespace ContentLibrary

}  // namespace engine
