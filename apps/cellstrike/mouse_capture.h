// Mouse capture on the desktop: while a mission is in play (the game is not paused and no panel or
// dialog is up) the window holds the pointer and its motion looks around, the way a desktop shooter
// plays. Otherwise the pointer is free and acts as a finger on the widgets. A headless run has no
// pointer to hold but the same rule for what the mouse buttons are, so a script's clicks play as a
// desktop player's do.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"

namespace app {

class MouseCapture final : public engine::EngineModule {
public:
    // `window` null: headless, nothing to hold.
    MouseCapture(engine::platform::Window* window, engine::InputSystem& input) : window_(window), input_(input) {}
    void PollInput() override;

private:
    engine::platform::Window* window_;
    engine::InputSystem& input_;
    bool captured_ = false;
};

}  // namespace app
