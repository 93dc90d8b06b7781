// Registration of the game's component types, one subsystem after another.
#include "game/register_types.h"

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/nav/nav.h"
#include "engine/render/render.h"
#include "engine/physics/physics.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_controller.h"
#include "game/ads/ad_manager.h"
#include "game/mission/cell.h"
#include "game/mission/end_pages.h"
#include "game/mission/fps_hud.h"
#include "game/mission/damage_indicator.h"
#include "game/mission/direction_manager.h"
#include "game/mission/game_manager.h"
#include "game/mission/gaze_focus.h"
#include "game/mission/help_done.h"
#include "game/mission/hud_switch.h"
#include "game/mission/mini_map_cam.h"
#include "game/mission/mission_complete_page.h"
#include "game/mission/panel_stack.h"
#include "game/mission/refill_ammo.h"
#include "game/mission/save_game.h"
#include "game/mission/timer.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/horizontal_bob.h"
#include "game/player/level_load_fade.h"
#include "game/player/pain_fade.h"
#include "game/weapons/reconfigure_prefab.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/vertical_bob.h"
#include "game/shell/audio_manager.h"
#include "game/shell/button_sound.h"
#include "game/shell/dont_destroy.h"
#include "game/shell/exit_page_handler.h"

namespace game {

// Makes the engine's and the game's component types known to the engine's registry in one call.
// The engine's groups come first, then the game's types one at a time, and finally four functions
// that register further groups. Nothing is returned or checked here.
void RegisterGameTypes() {
    // The game's scenes are made of these engine widgets as much as of the game's own types.
    engine::RegisterUiTypes();
    engine::RegisterTouchkitTypes();
    engine::RegisterAudioTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterAnimationTypes();

    // From here each type has its own line. Leaving one out still compiles, so a new component in
    // these subsystems needs both its include and its line here.
    engine::RegisterType<AudioManager>();
    engine::RegisterType<ButtonSound>();
    engine::RegisterType<DontDestroy>();
    engine::RegisterType<DontDestroyOnLoad>();
    engine::RegisterType<ExitPageHandler>();
    engine::RegisterType<AdManager>();
    engine::RegisterType<AdController>();
    engine::RegisterType<GameManager>();
    engine::RegisterType<SaveGame>();
    engine::RegisterType<MissionComletePage>();
    // Several types have no header of their own name among the includes, for example
    // LevelComplete, LevelFailed, ArrowCam and AmmoBase. The include list is therefore no measure
    // of what is registered; compare class by class.
    engine::RegisterType<LevelComplete>();
    engine::RegisterType<LevelFailed>();
    engine::RegisterType<Cell>();
    engine::RegisterType<DirectionManager>();
    engine::RegisterType<ArrowCam>();
    engine::RegisterType<RefillAmmo>();
    engine::RegisterType<AmmoBase>();
    engine::RegisterType<GazeFocus>();
    engine::RegisterType<HelpDone>();
    engine::RegisterType<Timer>();
    engine::RegisterType<HudSwitch>();
    engine::RegisterType<DamageIndicator>();
    engine::RegisterType<MiniMapCam>();
    engine::RegisterType<PanelStack>();
    engine::RegisterType<FPSHUD>();
    engine::RegisterType<FPSPlayer>();
    engine::RegisterType<InputControl>();
    engine::RegisterType<FPSRigidBodyWalker>();
    engine::RegisterType<SmoothMouseLook>();
    engine::RegisterType<CameraControl>();
    engine::RegisterType<Footsteps>();
    engine::RegisterType<PainFade>();
    engine::RegisterType<LevelLoadFade>();
    engine::RegisterType<VerticalBob>();
    engine::RegisterType<HorizontalBob>();
    // This type's header lies in the weapons folder, yet it is registered here and not left to
    // RegisterWeaponTypes below. Moving it means removing this line, or it would be registered
    // twice.
    engine::RegisterType<ReconfigurePrefab>();
    // These four take no type argument: each stands for a whole group whose list is kept with that
    // group, so types belonging to one of them are added there and not in this function.
    RegisterWeaponTypes();
    RegisterEnemyTypes();
    RegisterWorldTypes();
    RegisterMenuTypes();
}

}  // namespace game
