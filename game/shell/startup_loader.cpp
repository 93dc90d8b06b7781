// StartupLoader: the delayed load out of the first scene.
#include "game/shell/startup_loader.h"

#include "engine/core/world.h"

namespace game {

CS_DEFINE_TYPE(StartupLoader, engine::Behaviour)
void StartupLoader::Reflect(engine::TypeBuilder<StartupLoader>& t) {
    t.Field("delay", &StartupLoader::delay)
        .Field("buildIndex", &StartupLoader::buildIndex)
        .Method("LoadNext", &StartupLoader::LoadNext);
}

void StartupLoader::Start() {
    Invoke("LoadNext", delay);
}

void StartupLoader::LoadNext() {
    engine::SceneManager::LoadScene(buildIndex);
}

}  // namespace game
