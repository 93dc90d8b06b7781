// StartupLoader: the delayed load out of the first scene.
#include "game/shell/startup_loader.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/shell/prefs_keys.h"

namespace game {

CS_DEFINE_TYPE(StartupLoader, engine::Behaviour)
void StartupLoader::Reflect(engine::TypeBuilder<StartupLoader>& t) {
    t.Field("delay", &StartupLoader::delay)
        .Field("sceneName", &StartupLoader::sceneName)
        .Field("defaultMission", &StartupLoader::defaultMission)
        .Method("LoadNext", &StartupLoader::LoadNext);
}

void StartupLoader::Start() { Invoke("LoadNext", delay); }

void StartupLoader::LoadNext() {
    if (!Keys::SelectedLevel.Exists()) Keys::SelectedLevel.Set(defaultMission);
    engine::SceneManager::LoadScene(sceneName);
}

}  // namespace game
