// The menus subsystem's component types.
#include "engine/core/registry.h"
#include "game/menus/button_anims.h"
#include "game/menus/menu.h"
#include "game/menus/move_ui_base.h"
#include "game/menus/settings.h"
#include "game/register_types.h"

namespace game {

void RegisterMenuTypes() {
    engine::RegisterType<Menu>();
    engine::RegisterType<Settings>();
    engine::RegisterType<MoveUIBase>();
    engine::RegisterType<ButtonAnims>();
}

}  // namespace game
