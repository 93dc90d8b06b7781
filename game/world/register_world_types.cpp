// The world interactables' component types.
#include "engine/core/registry.h"
#include "game/register_types.h"
#include "game/world/apple_fall.h"
#include "game/world/breakable_object.h"
#include "game/world/climbing.h"
#include "game/world/hazard_volumes.h"
#include "game/world/mine_explosion.h"
#include "game/world/moving_ground.h"
#include "game/world/pickups.h"
#include "game/world/rustle.h"
#include "game/world/water_zone.h"
#include "game/world/weapon_pickup.h"
#include "game/world/world_recenter.h"

namespace game {

// Makes the component classes of the world folder known to the engine's type registry, with one
// RegisterType call for each concrete class. Some headers supply several of them: pickups.h gives
// three and moving_ground.h two. MovingGround itself is left out because it is only the shared
// base and declares no CS_TYPE. A new world component needs its header included above and its own
// call here.
void RegisterWorldTypes() {
    engine::RegisterType<BreakableObject>();
    engine::RegisterType<AppleFall>();
    engine::RegisterType<MineExplosion>();
    engine::RegisterType<HealthPickup>();
    engine::RegisterType<FoodPickup>();
    engine::RegisterType<DrinkPickup>();
    engine::RegisterType<WeaponPickup>();
    engine::RegisterType<WeaponSpawn>();
    engine::RegisterType<DamageZone>();
    engine::RegisterType<InstantDeathCollider>();
    engine::RegisterType<ElevatorCrushCollider>();
    engine::RegisterType<Ladder>();
    engine::RegisterType<EdgeClimbTrigger>();
    engine::RegisterType<EdgeClimbTriggerActivate>();
    engine::RegisterType<MovingElevator>();
    engine::RegisterType<MovingPlatform>();
    engine::RegisterType<WaterZone>();
    engine::RegisterType<FenceRustle>();
    engine::RegisterType<FoliageRustle>();
    engine::RegisterType<WorldRecenter>();
}

}  // namespace game
