// Window module: see window_module.h. Translates SDL's events into the engine's plain structs:
// positions into drawable pixels from the bottom-left, names into SDL's readable names.
#include "engine/platform/window_module.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"

namespace engine::platform {

// Each entry holds one open SDL handle, closed by PadRemoved or, for those still connected at the
// end, by the module's destructor. An instance id appears once at most, which PadAdded checks.
struct WindowModule::Pads {
    std::vector<std::pair<int, SDL_GameController*>> open;  // by joystick instance id
};

namespace {

MouseButton ToButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_X1:
            return MouseButton::X1;
        case SDL_BUTTON_X2:
            return MouseButton::X2;
        // Covers the left button and also any extra button SDL numbers beyond X2.
        default:
            return MouseButton::Left;
    }
}

TouchPhase ToPhase(Uint32 type) {
    switch (type) {
        case SDL_FINGERDOWN:
            return TouchPhase::Began;
        case SDL_FINGERUP:
            return TouchPhase::Ended;
        default:
            return TouchPhase::Moved;
    }
}

// The keycode name comes first, so the name follows the keyboard layout. SDL gives an empty string
// for a key without one; then the name of the physical position is used, which may be empty too.
std::string KeyName(const SDL_Keysym& key) {
    const char* name = SDL_GetKeyName(key.sym);
    if (name && *name) return name;
    name = SDL_GetScancodeName(key.scancode);
    return name ? name : "";
}

}  // namespace

int MouseButtonOfKeyName(std::string_view name) {
    // The input table's names of the mouse buttons, "mouse 0" (left) to "mouse 4".
    constexpr std::string_view kPrefix = "mouse ";
    // The exact length check leaves room for one digit: "mouse 3" gives 3, while "mouse 10" is a
    // character too long and "mouse 5" fails the digit range, so both give -1.
    if (name.size() != kPrefix.size() + 1 || name.substr(0, kPrefix.size()) != kPrefix) return -1;
    const char digit = name.back();
    return digit >= '0' && digit <= '4' ? digit - '0' : -1;
}

// Accepts mouse button names as well as SDL's, and tries both SDL tables because KeyName can
// return a name from either.
bool IsKeyName(std::string_view name) {
    if (MouseButtonOfKeyName(name) >= 0) return true;
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string n(name);
    return SDL_GetScancodeFromName(n.c_str()) != SDL_SCANCODE_UNKNOWN || SDL_GetKeyFromName(n.c_str()) != SDLK_UNKNOWN;
}

// Lives only for one PollInput call and keeps no state of its own: pause flags, pads and listeners
// are all the module's, reached through `m`. Being nested in WindowModule gives it access to the
// private members.
struct WindowModule::Dispatch {
    WindowModule& m;

    // Window units to drawable pixels from the bottom-left.
    void ToPixels(int x, int y, float& outX, float& outY) const {
        // With a 1280 x 720 window and a 2560 x 1440 drawable, both factors are 2, so the point
        // (100, 50) becomes (200, 1440 - 100) = (200, 1340). A window reporting zero size uses a
        // factor of 1 instead of dividing by zero.
        const Window& w = m.window_;
        const float sx =
            w.width() > 0 ? static_cast<float>(w.drawableWidth()) / static_cast<float>(w.width()) : 1.0f;
        const float sy =
            w.height() > 0 ? static_cast<float>(w.drawableHeight()) / static_cast<float>(w.height()) : 1.0f;
        outX = static_cast<float>(x) * sx;
        outY = static_cast<float>(w.drawableHeight()) - static_cast<float>(y) * sy;
    }
    // The horizontal ratio alone, used for both axes of a mouse movement.
    float Scale() const {
        const Window& w = m.window_;
        return w.width() > 0 ? static_cast<float>(w.drawableWidth()) / static_cast<float>(w.width()) : 1.0f;
    }

    template <class F>
    void Each(F&& f) {
        // A listener may remove itself while handling an event.
        const std::vector<PlatformEventListener*> listeners = m.listeners_;
        for (PlatformEventListener* l : listeners) f(*l);
    }

    void Quit() {
        // Without a current engine there is no run to end, and the request is dropped.
        if (Engine* e = Engine::Current()) e->RequestQuit(0);
    }

    void Key(const SDL_KeyboardEvent& k) {
        const bool down = k.type == SDL_KEYDOWN;
        const SDL_Keycode sym = k.keysym.sym;
        const bool fullscreenKey = sym == SDLK_F11 || (sym == SDLK_RETURN && (k.keysym.mod & KMOD_ALT));
        // The shortcut is used up here and not passed to the listeners. Skipping repeats keeps a
        // held key from flipping the mode back and forth.
        if (fullscreenKey) {
            if (down && !k.repeat) m.window_.ToggleFullscreen();
            return;
        }
        KeyEvent e{KeyName(k.keysym), down, k.repeat != 0};
        Each([&](PlatformEventListener& l) { l.OnKey(e); });
        // Back comes in addition to the key event and after it, once per press: neither the
        // release nor a repeat sends it. SDLK_AC_BACK is Android's back button, which Create has
        // SDL deliver as a key.
        if ((sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) && down && !k.repeat)
            Each([](PlatformEventListener& l) { l.OnBack(); });
    }

    // Focus and minimising have separate flags, since either alone pauses the game: a window
    // restored without focus stays paused. The flags are only recorded here; PollInput calls
    // UpdatePause after each event to announce a change.
    void WindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                m.focusLost_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                m.focusLost_ = false;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                m.minimized_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                m.minimized_ = false;
                break;
            // SDL sends this for every size change, whether the user or the program made it, so
            // the Screen follows both.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Screen::SetSize(m.window_.drawableWidth(), m.window_.drawableHeight());
                break;
            case SDL_WINDOWEVENT_CLOSE:
                Quit();
                break;
            default:
                break;
        }
    }

    // SDL names a new device by its index, which shifts as devices come and go, but a removed one
    // by its instance id. The id is therefore looked up after opening and used from then on.
    // Joysticks without a gamepad mapping are ignored.
    void PadAdded(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            Log::Warning("cannot open gamepad ", deviceIndex, ": ", SDL_GetError());
            return;
        }
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (std::any_of(m.pads_->open.begin(), m.pads_->open.end(),
                        [&](const auto& p) { return p.first == id; })) {
            // Opening a pad that is already open returns the same handle with a higher reference
            // count. This close gives back only that extra reference, and the listeners are not
            // told twice.
            SDL_GameControllerClose(pad);
            return;
        }
        m.pads_->open.emplace_back(id, pad);
        const char* name = SDL_GameControllerName(pad);
        GamepadDeviceEvent e{id, true, name ? name : "gamepad"};
        Each([&](PlatformEventListener& l) { l.OnGamepadDevice(e); });
    }

    void PadRemoved(int id) {
        auto it = std::find_if(m.pads_->open.begin(), m.pads_->open.end(),
                               [&](const auto& p) { return p.first == id; });
        // An id that was never opened, such as a plain joystick's, is ignored without telling the
        // listeners.
        if (it == m.pads_->open.end()) return;
        SDL_GameControllerClose(it->second);
        // The entry is gone before the listeners hear of it, and the event carries the id with an
        // empty name.
        m.pads_->open.erase(it);
        GamepadDeviceEvent e{id, false, {}};
        Each([&](PlatformEventListener& l) { l.OnGamepadDevice(e); });
    }

    void Event(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                Quit();
                break;
            // The mobile counterpart of minimising, so it shares the flag and takes the same path
            // through UpdatePause.
            case SDL_APP_WILLENTERBACKGROUND:
                m.minimized_ = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                m.minimized_ = false;
                break;
            case SDL_WINDOWEVENT:
                WindowEvent(ev.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                Key(ev.key);
                break;
            case SDL_TEXTINPUT: {
                TextInputEvent e{ev.text.text};
                Each([&](PlatformEventListener& l) { l.OnTextInput(e); });
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Skips mouse events SDL makes up from touches; the finger events below already
                // report them, and a tap would count twice.
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                MouseButtonEvent e;
                e.button = ToButton(ev.button.button);
                e.down = ev.type == SDL_MOUSEBUTTONDOWN;
                e.clicks = ev.button.clicks;
                ToPixels(ev.button.x, ev.button.y, e.x, e.y);
                Each([&](PlatformEventListener& l) { l.OnMouseButton(e); });
                break;
            }
            case SDL_MOUSEMOTION: {
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                MouseMotionEvent e;
                ToPixels(ev.motion.x, ev.motion.y, e.x, e.y);
                e.deltaX = static_cast<float>(ev.motion.xrel) * Scale();
                // SDL's y grows downwards and the engine's upwards, hence the sign. At a scale of
                // 2, a motion of (3, 4) becomes (6, -8).
                e.deltaY = -static_cast<float>(ev.motion.yrel) * Scale();
                Each([&](PlatformEventListener& l) { l.OnMouseMotion(e); });
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                // With a flipped wheel direction SDL reports opposite values; multiplying by -1
                // turns them back, so listeners see one convention.
                const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                MouseWheelEvent e{ev.wheel.preciseX * flip, ev.wheel.preciseY * flip};
                Each([&](PlatformEventListener& l) { l.OnMouseWheel(e); });
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                TouchEvent e;
                e.id = static_cast<int64_t>(ev.tfinger.fingerId);
                e.phase = ToPhase(ev.type);
                // Touch positions stay in SDL's normalised 0 to 1 range, unlike the mouse's
                // pixels. Only y is turned over: 0.25 from the top becomes 0.75 from the bottom.
                e.x = ev.tfinger.x;
                e.y = 1.0f - ev.tfinger.y;
                e.deltaX = ev.tfinger.dx;
                e.deltaY = -ev.tfinger.dy;
                e.pressure = ev.tfinger.pressure;
                Each([&](PlatformEventListener& l) { l.OnTouch(e); });
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                PadAdded(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                PadRemoved(ev.cdevice.which);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const auto axis = static_cast<SDL_GameControllerAxis>(ev.caxis.axis);
                const char* name = SDL_GameControllerGetStringForAxis(axis);
                // The id is the instance id that OnGamepadDevice announced. The axis runs from
                // -32768 to 32767, so its lowest value divides to slightly below -1 and is
                // clamped; the highest gives exactly 1.
                GamepadAxisEvent e{ev.caxis.which, name ? name : "",
                                   std::max(-1.0f, ev.caxis.value / 32767.0f)};
                Each([&](PlatformEventListener& l) { l.OnGamepadAxis(e); });
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const auto button = static_cast<SDL_GameControllerButton>(ev.cbutton.button);
                const char* name = SDL_GameControllerGetStringForButton(button);
                GamepadButtonEvent e{ev.cbutton.which, name ? name : "", ev.type == SDL_CONTROLLERBUTTONDOWN};
                Each([&](PlatformEventListener& l) { l.OnGamepadButton(e); });
                break;
            }
            default:
                break;
        }
    }
};

WindowModule::WindowModule(Window& window) : window_(window), pads_(std::make_unique<Pads>()) {
    // Not fatal: without this subsystem the keyboard, mouse and touch still work.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Warning("no gamepad support: ", SDL_GetError());
}

// The pads are closed while their subsystem still runs. The check covers a constructor whose start
// failed, which leaves nothing to quit.
WindowModule::~WindowModule() {
    for (auto& [id, pad] : pads_->open) SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowModule::AddListener(PlatformEventListener* listener) {
    assert(listener);
    // A second registration is ignored, as it would deliver every event twice. One RemoveListener
    // call is then enough, and removing an unknown listener does nothing.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void WindowModule::RemoveListener(PlatformEventListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void WindowModule::PollInput() {
    Dispatch dispatch{*this};
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        dispatch.Event(ev);
        // Checked after each event, not once after the loop: if focus is lost and regained within
        // one queue, listeners still get both the pause and the resume, in order with the input
        // around them.
        UpdatePause();
    }
    // The game asks for the display to stay awake on its pages; SDL lets the screen saver run by default.
    if (const int sleep = Screen::sleepTimeout(); sleep != appliedSleep_) {
        appliedSleep_ = sleep;
        if (sleep == Screen::kNeverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

void WindowModule::UpdatePause() {
    if (paused() == pauseSent_) return;
    // Stored before the callbacks, so the change is announced once. Listeners hear of it before
    // the world does, from a copy of the list because a callback may add or remove one.
    pauseSent_ = paused();
    for (PlatformEventListener* l : std::vector<PlatformEventListener*>(listeners_))
        l->OnApplicationPause(pauseSent_);
    if (World* w = World::CurrentOrNull()) w->SendApplicationPause(pauseSent_);
}

}  // namespace engine::platform
