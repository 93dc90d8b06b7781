// The enemies subsystem's component types.
#include "engine/core/registry.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/location_damage.h"
#include "game/register_types.h"

namespace game {

void RegisterEnemyTypes() {
    engine::RegisterType<AI>();
    engine::RegisterType<CharacterDamage>();
    engine::RegisterType<LocationDamage>();
}

}  // namespace game
