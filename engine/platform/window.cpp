// Window: see window.h. SDL and GL stay inside this file and the window module.
#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

// Sanitizer builds keep the GL driver loaded to the end (see KeepGlDriverLoaded).
#if defined(__SANITIZE_ADDRESS__)
#define CS_KEEP_GL_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test sits in its own nested #if because a preprocessor without __has_feature could not parse
// the call, even behind a false && operand.
#define CS_KEEP_GL_DRIVER 1
#endif
#endif
#if defined(CS_KEEP_GL_DRIVER) && defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <cassert>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/screen.h"

namespace engine::platform {

namespace {

// StartVideo starts exactly this set and ~Impl quits the same set, so the two stay balanced in
// SDL's per-subsystem reference counts.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// SDL reads its video driver choice when video starts, so the hint must be in place before.
bool StartVideo(bool offscreen, std::string* error) {
    // Override: a SDL_VIDEODRIVER in the environment must not turn an offscreen request on-screen.
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(kSubsystems) == 0) return true;
    // Copied at once, because the second attempt below can replace SDL's error text and the final
    // message quotes both.
    const std::string first = SDL_GetError();
    if (offscreen) {
        *error = "cannot start SDL's offscreen video driver: " + first;
        return false;
    }
    Log::Warning("no display (", first, "): using the offscreen video driver");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(kSubsystems) == 0) return true;
    *error = "cannot start SDL video: " + first + "; offscreen: " + SDL_GetError();
    return false;
}

// SDL takes these attributes only once video is running and uses them when it creates the window
// and context, so Create calls this after StartVideo and before SDL_CreateWindow. They are
// requests: Create still checks the version it really got.
void RequestContextAttributes() {
#ifdef __ANDROID__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Mesa's EGL vendor library and DRI driver are unloaded when the last window closes, and with them
// the globals that still point at the driver's allocations: the leak checker would report those as
// leaks at exit. Pinned, they stay mapped and the checker sees that nothing leaked.
void KeepGlDriverLoaded() {
#if defined(CS_KEEP_GL_DRIVER) && defined(__linux__) && !defined(__ANDROID__)
    std::vector<std::string> driver;
    // The callback only collects names, and the libraries are reopened after the walk, so the
    // loader is not re-entered while it iterates. The main program is listed with an empty name,
    // which matches none of the patterns.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos || path.find("libEGL_mesa") != std::string::npos ||
                path.find("libgallium") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(path);
            // Zero continues the walk; any other value would stop it at this library.
            return 0;
        },
        &driver);
    // RTLD_NOLOAD loads nothing new: it only finds a library that is already mapped, and
    // RTLD_NODELETE then marks that one as never to be unmapped. The returned handle is not needed
    // for that.
    for (const std::string& path : driver) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

// glGetString returns null on an error, and building a std::string from null is undefined, hence
// the placeholder.
const char* GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

}  // namespace

// Owns the SDL window, the context and the running video subsystem. It is created only after
// StartVideo succeeded, so every later early return in Create undoes the whole start through the
// destructor, whichever members are still null.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    bool vsync = false;
    bool gles = false;
    std::string version, renderer;

    // The order matters: the context goes before its window, and both before the video subsystem
    // they depend on. SDL_Quit runs only when no other subsystem is still in use, such as the
    // window module's gamepads. Resetting the driver hint keeps an offscreen choice from carrying
    // over to the next window, and clearing windowOpen lets Create run again.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(kSubsystems);
        if (SDL_WasInit(0) == 0) SDL_Quit();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        Services().windowOpen = false;
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

std::unique_ptr<Window> Window::Create(const WindowSettings& settings, std::string* error) {
    assert(!Services().windowOpen && "one Window at a time");
    std::string scratch;
    if (!error) error = &scratch;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are touches; the input module decides
#ifdef __ANDROID__
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
#endif
    if (!StartVideo(settings.offscreen, error)) return nullptr;
    // Set just before Impl exists, since ~Impl is what clears it, on failure as well as on a
    // normal close.
    Services().windowOpen = true;
    auto impl = std::make_unique<Impl>();
    // Asks SDL which driver really runs instead of copying the setting: StartVideo may have fallen
    // back to offscreen on its own.
    impl->offscreen = std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen";

    RequestContextAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, flags);
    // Here and in the failures below, the message is built before the return destroys `impl`,
    // whose SDL calls could change the error text.
    if (!impl->window) {
        *error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        *error = std::string("cannot create a GL 3.3 core / GLES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Must follow context creation, when the driver libraries are mapped and can be found. The
    // epoxy queries after it need the context to be current.
    KeepGlDriverLoaded();
    impl->gles = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    // epoxy gives the version as major times ten plus minor: 33 is 3.3, and a desktop context of
    // 21 fails here with "version 2.1". GLES needs only 30.
    if (version < (impl->gles ? 30 : 33)) {
        *error = "the GL context is version " + std::to_string(version / 10) + "." +
                 std::to_string(version % 10) + ", the renderer needs " +
                 (impl->gles ? "GLES 3.0" : "OpenGL 3.3");
        return nullptr;
    }
    impl->version = GlString(GL_VERSION);
    impl->renderer = GlString(GL_RENDERER);

    if (settings.vsync && !impl->offscreen) {
        // Adaptive sync first: a late frame tears instead of waiting a whole refresh.
        impl->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    // The constructor is private, so make_unique cannot reach it. From here on `impl` is empty and
    // everything goes through `w`.
    std::unique_ptr<Window> w(new Window(std::move(impl)));
    Screen::SetSize(w->drawableWidth(), w->drawableHeight());
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(w->impl_->window);
    // On failure the Screen keeps the DPI it already had. The value used is the diagonal one.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) Screen::SetDpi(ddpi);
    Log::Info("window ", w->drawableWidth(), "x", w->drawableHeight(), " on ", SDL_GetCurrentVideoDriver(),
              ", GL ", w->glVersion(), " (", w->glRenderer(), ")", w->vsync() ? ", vsync" : "");
    return w;
}

int Window::width() const {
    int w = 0;
    SDL_GetWindowSize(impl_->window, &w, nullptr);
    return w;
}

int Window::height() const {
    int h = 0;
    SDL_GetWindowSize(impl_->window, nullptr, &h);
    return h;
}

int Window::drawableWidth() const {
    int w = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, nullptr);
    return w;
}

int Window::drawableHeight() const {
    int h = 0;
    SDL_GL_GetDrawableSize(impl_->window, nullptr, &h);
    return h;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// The Screen size is read back from the window even when the switch failed, so it matches what is
// really there.
void Window::SetFullscreen(bool value) {
    if (SDL_SetWindowFullscreen(impl_->window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning("cannot switch fullscreen ", value ? "on" : "off", ": ", SDL_GetError());
    Screen::SetSize(drawableWidth(), drawableHeight());
}

// The size read back may still be the old one if the system applies the change later; the window
// module then updates the Screen on SDL's size event.
void Window::Resize(int width, int height) {
    SDL_SetWindowSize(impl_->window, width, height);
    Screen::SetSize(drawableWidth(), drawableHeight());
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(impl_->window, title.c_str());
}

bool Window::offscreen() const {
    return impl_->offscreen;
}
bool Window::minimized() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0;
}
bool Window::hasFocus() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}
bool Window::vsync() const {
    return impl_->vsync;
}

void Window::SetRelativeMouseMode(bool value) {
    // Only a failed switch to relative mode is reported; a failure to leave it is ignored.
    if (SDL_SetRelativeMouseMode(value ? SDL_TRUE : SDL_FALSE) != 0 && value)
        Log::Warning("relative mouse mode is not available: ", SDL_GetError());
}

bool Window::relativeMouseMode() const {
    return SDL_GetRelativeMouseMode() == SDL_TRUE;
}

void Window::Swap() {
    SDL_GL_SwapWindow(impl_->window);
}
void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
}
bool Window::isGles() const {
    return impl_->gles;
}
const std::string& Window::glVersion() const {
    return impl_->version;
}
const std::string& Window::glRenderer() const {
    return impl_->renderer;
}
void* Window::nativeHandle() const {
    return impl_->window;
}

}  // namespace engine::platform
