// Platform bridge: the window's events into the engine — keys, mouse, wheel, touches and pads into
// the input system, the back key, and the application pausing and resuming into the audio.
#pragma once

#include "engine/input/input.h"
#include "engine/platform/app_events.h"

namespace app {

class PlatformBridge final : public engine::platform::PlatformEventListener {
public:
    explicit PlatformBridge(engine::InputSystem& input) : input_(input) {}
    void OnKey(const engine::platform::KeyEvent& e) override;
    void OnMouseButton(const engine::platform::MouseButtonEvent& e) override;
    void OnMouseMotion(const engine::platform::MouseMotionEvent& e) override;
    void OnMouseWheel(const engine::platform::MouseWheelEvent& e) override;
    void OnTouch(const engine::platform::TouchEvent& e) override;
    void OnGamepadAxis(const engine::platform::GamepadAxisEvent& e) override;
    void OnGamepadButton(const engine::platform::GamepadButtonEvent& e) override;
    void OnBack() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::InputSystem& input_;
};

}  // namespace app
