// DontDestroy and DontDestroyOnLoad: persistent objects (see dont_destroy.h).
#include "game/shell/dont_destroy.h"

#include "engine/core/world.h"

namespace game {

// Each component does its whole work in Awake, handing its own object to the engine's persistence
// call; neither has fields to reflect.
CS_DEFINE_TYPE(DontDestroy, engine::Behaviour)
void DontDestroy::Reflect(engine::TypeBuilder<DontDestroy>&) {}

void DontDestroy::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

CS_DEFINE_TYPE(DontDestroyOnLoad, engine::Behaviour)
void DontDestroyOnLoad::Reflect(engine::TypeBuilder<DontDestroyOnLoad>&) {}

void DontDestroyOnLoad::Awake() {
    // The qualifier is required: inside this class the bare name means the class itself.
    engine::DontDestroyOnLoad(gameObject());
}

}  // namespace game
