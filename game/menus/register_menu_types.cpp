// The menus subsystem's component types.
#include "engine/core/registry.h"
#include "game/menus/button_anims.h"
#include "game/menus/hand_gun_selection.h"
#include "game/menus/level_preview.h"
#include "game/menus/level_selection.h"
#include "game/menus/loading.h"
#include "game/menus/menu.h"
#include "game/menus/move_ui_base.h"
#include "game/menus/prefab_model.h"
#include "game/menus/settings.h"
#include "game/menus/touch_drag_controll.h"
#include "game/menus/type_writer.h"
#include "game/menus/weapon_selection.h"
#include "game/register_types.h"

namespace game {

// Adds the component types of the menu pages to the engine's type registry, which finds a type by
// its name. It has to run before content naming these types is loaded, and a new menu component
// needs its own line here. WatchToUnlockWeapon, VideoCoins and MoveObject have no header named
// after them; they arrive through the other includes.
void RegisterMenuTypes() {
    engine::RegisterType<Menu>();
    engine::RegisterType<Settings>();
    engine::RegisterType<MoveUIBase>();
    engine::RegisterType<ButtonAnims>();
    engine::RegisterType<LevelSelection>();
    engine::RegisterType<LevelPreview>();
    engine::RegisterType<Loading>();
    engine::RegisterType<WeaponSelection>();
    engine::RegisterType<HandGunSelection>();
    engine::RegisterType<WatchToUnlockWeapon>();
    engine::RegisterType<VideoCoins>();
    engine::RegisterType<PrefabModel>();
    engine::RegisterType<TypeWriter>();
    engine::RegisterType<TouchDragControll>();
    engine::RegisterType<MoveObject>();
}

}  // namespace game
