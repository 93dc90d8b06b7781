// The weapons subsystem's component types.
#include "engine/core/registry.h"
#include "game/player/weapon_pivot.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/temp_audio_timer.h"
#include "game/register_types.h"
#include "game/weapons/ammo_pickup.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/explosive_object.h"
#include "game/weapons/fade_out_decals.h"
#include "game/weapons/grenade_object.h"
#include "game/weapons/gun_sway.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/shell_ejection.h"
#include "game/weapons/sniper_scope.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_effects.h"

namespace game {

// Hands the component types that weapons are built from to the engine's registry, one template
// call per type, without conditions or a result to check. The list is kept by hand, so a new
// weapon component needs both its header above and its own line here.
void RegisterWeaponTypes() {
    engine::RegisterType<PlayerWeapons>();
    engine::RegisterType<WeaponBehavior>();
    engine::RegisterType<WeaponEffects>();
    engine::RegisterType<Ironsights>();
    // WeaponPivot comes from the player folder and the next two types from the pool folder;
    // ShellEjection, for one, returns its shells through MirrObjectPool.
    engine::RegisterType<WeaponPivot>();
    engine::RegisterType<MirrObjectPool>();
    engine::RegisterType<TempAudioTimer>();
    engine::RegisterType<FadeOutDecals>();
    engine::RegisterType<ShellEjection>();
    engine::RegisterType<SniperScope>();
    engine::RegisterType<AmmoPickup>();
    engine::RegisterType<ExplosiveObject>();
    engine::RegisterType<GrenadeObject>();
    engine::RegisterType<ArrowObject>();
    engine::RegisterType<GunSway>();
}

}  // namespace game
