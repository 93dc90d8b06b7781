// Window module: the engine's input phase for the window. Each frame it empties the system's event
// queue: closing the window ends the run (the engine's RequestQuit), losing focus or being minimised
// pauses the application (World::SendApplicationPause) until it comes back, F11 and Alt+Enter switch
// fullscreen, and every key, mouse, touch and gamepad event goes to the listeners — the input
// module — as plain engine structs. Escape is also the back key, as on Android.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/app_events.h"
#include "engine/platform/window.h"

namespace engine::platform {

// True when `name` is a key name the window reports ("W", "Left Shift", "Escape"): what a script's
// key step may press.
bool IsKeyName(std::string_view name);
// The button of a mouse button's key name ("mouse 1": 1), or -1 for any other name.
int MouseButtonOfKeyName(std::string_view name);

class WindowModule final : public EngineModule {
public:
    explicit WindowModule(Window& window);
    ~WindowModule() override;
    WindowModule(const WindowModule&) = delete;
    WindowModule& operator=(const WindowModule&) = delete;

    // Listeners are not owned; remove one before it goes away.
    void AddListener(PlatformEventListener* listener);
    void RemoveListener(PlatformEventListener* listener);

    void PollInput() override;

    Window& window() { return window_; }
    // True while the application is paused (no focus, or minimised).
    bool paused() const { return focusLost_ || minimized_; }

    struct Dispatch;  // the SDL side, in the .cpp
    struct Pads;      // the open gamepads, in the .cpp

private:
    void UpdatePause();

    Window& window_;
    std::unique_ptr<Pads> pads_;
    std::vector<PlatformEventListener*> listeners_;
    bool focusLost_ = false;
    bool minimized_ = false;
    bool pauseSent_ = false;
    int appliedSleep_ = -2;  // Screen::kSystemSetting
};

}  // namespace engine::platform
