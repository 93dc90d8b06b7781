// Mouse capture: decided once a frame, before the frame's input is folded.
#include "apps/cellstrike/mouse_capture.h"

#include "engine/core/time.h"
#include "engine/touchkit/touchkit.h"
#include "game/shell/exit_page_handler.h"

namespace app {

void MouseCapture::PollInput() {
    const game::ExitPageHandler* exit = game::ExitPageHandler::Instance.Get();
    const bool dialogOpen = exit && exit->IsExitPageOpened;
    const bool inPlay = engine::TouchKit::Find("Touchpad") && engine::Time::timeScale() > 0.0f && !dialogOpen &&
                        window_.hasFocus();
    if (inPlay == captured_) return;
    captured_ = inPlay;
    window_.SetRelativeMouseMode(inPlay);
    engine::TouchKit::SetMouseCaptured(inPlay);
    // A held pointer is no finger: the fire and aim buttons take the mouse buttons as shortcuts.
    input_.SetMouseActsAsTouch(!inPlay);
}

}  // namespace app
