// Window: the game's one window and its GL context, on SDL2. OpenGL 3.3 core on the desktop, GLES
// 3.0 on Android; the renderer keeps to what both share. With `offscreen` (or when no display can be
// opened) SDL's offscreen driver gives a GL context without a display: CI takes screenshots that
// way. Sizes come in two units: window units, in which the system places the window, and drawable
// pixels, in which GL draws; they differ on high-DPI screens.
//
//   std::string error;
//   auto window = platform::Window::Create({.width = 1280, .height = 720}, &error);
//   if (!window) return Fail(error);
//   platform::WindowModule events(*window);   // SDL events into input, pause and quit
#pragma once

#include <memory>
#include <string>

namespace engine::platform {

struct WindowSettings {
    std::string title = "Cellstrike";
    int width = 1280;  // window units
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;  // desktop fullscreen, at the display's own resolution
    bool vsync = true;        // where the driver offers it; never offscreen
    bool highDpi = true;      // a drawable at the display's full pixel density
    bool offscreen = false;   // no display: SDL's offscreen video driver
};

class Window {
public:
    // One window at a time. Null, with the reason in `error`, when no window or no GL context of
    // the needed version can be made.
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const;  // window units
    int height() const;
    int drawableWidth() const;  // pixels
    int drawableHeight() const;

    bool fullscreen() const;
    void SetFullscreen(bool value);
    void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
    // Asks the system for a new size in window units (the size follows when the system agrees).
    void Resize(int width, int height);
    void SetTitle(const std::string& title);

    bool offscreen() const;
    bool minimized() const;
    bool hasFocus() const;
    bool vsync() const;

    // Hides the cursor and reports only relative motion (desktop look); off by default.
    void SetRelativeMouseMode(bool value);
    bool relativeMouseMode() const;

    // Shows the frame drawn into the default framebuffer. With vsync it waits for the display.
    void Swap();
    void MakeCurrent();

    bool isGles() const;
    const std::string& glVersion() const;  // "4.5 (Core Profile) Mesa 22.3.6"
    const std::string& glRenderer() const;

    // The platform layer's own handle to the SDL window, for the window module.
    void* nativeHandle() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::platform
