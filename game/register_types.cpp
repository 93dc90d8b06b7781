// Registration of the game's component types, one subsystem after another.
#include "game/register_types.h"

#include "engine/core/registry.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "game/mission/cell.h"
#include "game/mission/fps_hud.h"
#include "game/mission/game_manager.h"
#include "game/mission/timer.h"
#include "game/player/fps_player.h"
#include "game/shell/audio_manager.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

void RegisterGameTypes() {
    // The game's scenes are made of these engine widgets as much as of the game's own types.
    engine::RegisterUiTypes();
    engine::RegisterTouchkitTypes();

    engine::RegisterType<AudioManager>();
    engine::RegisterType<GameManager>();
    engine::RegisterType<Cell>();
    engine::RegisterType<Timer>();
    engine::RegisterType<FPSHUD>();
    engine::RegisterType<FPSPlayer>();
    engine::RegisterType<PlayerWeapons>();
    engine::RegisterType<WeaponBehavior>();
}

}  // namespace game
