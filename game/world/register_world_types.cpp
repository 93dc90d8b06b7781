// The world interactables' component types.
#include "engine/core/registry.h"
#include "game/register_types.h"
#include "game/world/apple_fall.h"
#include "game/world/breakable_object.h"
#include "game/world/mine_explosion.h"

namespace game {

void RegisterWorldTypes() {
    engine::RegisterType<BreakableObject>();
    engine::RegisterType<AppleFall>();
    engine::RegisterType<MineExplosion>();
}

}  // namespace game
