// Platform bridge: event by event translation.
#include "apps/cellstrike/platform_bridge.h"

#include "engine/audio/audio.h"

namespace app {

// Translates window events, one at a time, into calls on the shared InputSystem; only the
// application's pause goes elsewhere, to the audio. The bridge keeps nothing but a reference, so
// the input system must outlive it. Key repeats are dropped, so a held key is reported down once.
// Vertical positions are flipped on the way.
void PlatformBridge::OnKey(const engine::platform::KeyEvent& e) {
    if (!e.repeat) input_.KeyEvent(e.key, e.down);
}

void PlatformBridge::OnMouseButton(const engine::platform::MouseButtonEvent& e) {
    // Every button other than these three is reported as 3, so they can't be told apart later.
    input_.MouseButtonEvent(static_cast<int>(e.button == engine::platform::MouseButton::Left     ? 0
                                             : e.button == engine::platform::MouseButton::Right  ? 1
                                             : e.button == engine::platform::MouseButton::Middle ? 2
                                                                                                 : 3),
                            e.down);
}

void PlatformBridge::OnMouseMotion(const engine::platform::MouseMotionEvent& e) {
    // The input system takes positions from the top left and motion with +y down, as devices send them.
    const float height = input_.ScreenSize().y;
    // In a window 720 high, y = 700 becomes 20. The motion changes sign to match the flipped axis.
    input_.MouseMotionEvent({e.x, height - e.y}, {e.deltaX, -e.deltaY});
}

void PlatformBridge::OnMouseWheel(const engine::platform::MouseWheelEvent& e) { input_.MouseWheelEvent(e.y); }

void PlatformBridge::OnTouch(const engine::platform::TouchEvent& e) {
    using P = engine::platform::TouchPhase;
    const engine::TouchPhase phase = e.phase == P::Began   ? engine::TouchPhase::Began
                                     : e.phase == P::Moved ? engine::TouchPhase::Moved
                                     : e.phase == P::Ended ? engine::TouchPhase::Ended
                                                           : engine::TouchPhase::Canceled;
    // Touches are flipped against 1, not the height: 0.25 becomes 0.75.
    input_.TouchEvent(static_cast<int>(e.id), phase, e.x, 1.0f - e.y);
}

void PlatformBridge::OnGamepadAxis(const engine::platform::GamepadAxisEvent& e) { input_.PadAxisEvent(e.axis, e.value); }

void PlatformBridge::OnGamepadButton(const engine::platform::GamepadButtonEvent& e) {
    input_.PadButtonEvent(e.button, e.down);
}

void PlatformBridge::OnBack() { input_.BackKeyEvent(); }

void PlatformBridge::OnApplicationPause(bool paused) { engine::AudioSystem::SetPaused(paused); }

}  // namespace app
