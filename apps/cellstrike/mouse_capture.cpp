// Mouse capture: decided once a frame, before the frame's input is folded.
#include "apps/cellstrike/mouse_capture.h"

#include "engine/ads/ads_module.h"
#include "engine/core/time.h"
#include "engine/touchkit/touchkit.h"
#include "game/mission/game_manager.h"
#include "game/mission/panel_stack.h"

namespace app {

void MouseCapture::PollInput() {
    // A mission in play: its manager is live, time runs, no panel (nor the exit dialog) is up and
    // no ad covers the game.
    const engine::ads::AdsModule* ads = engine::ads::AdsModule::Current();
    const bool adShowing = ads && ads->card().showing;
    const bool inPlay = !adShowing && game::GameManager::instance && engine::Time::timeScale() > 0.0f &&
                        !game::PanelStack::PanelUp() && (!window_ || window_->hasFocus());
    if (inPlay == captured_) return;
    captured_ = inPlay;
    if (window_) window_->SetRelativeMouseMode(inPlay);
    engine::TouchKit::SetMouseCaptured(inPlay);
    // A held pointer is no finger: the fire and aim buttons take the mouse buttons as shortcuts.
    input_.SetMouseActsAsTouch(!inPlay);
}

}  // namespace app
