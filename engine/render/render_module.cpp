// The render module: the renderer as an engine module, overlays, read-back and screenshots.
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/window.h"
#include "engine/render/detail/renderer.h"
#include "engine/render/render.h"

namespace engine {

// Ties one renderer to one window and registers itself in Services(), where Current() and the free
// SaveScreenshotPNG() find it. Drawing, overlays, statistics and read-back are passed on to
// renderer_. Render() also decides whether the world's cameras draw and swaps the window, while
// RenderFrame() draws without presenting. A screenshot draws a new frame, reads it back and writes
// a PNG, so it has to be asked for between frames.
RenderModule::RenderModule(platform::Window& window) : window_(window) {
    assert(!Services().render && "one RenderModule at a time");
    Services().render = this;
    renderer_ = std::make_unique<detail::Renderer>(window);
    if (!renderer_->ok())
        Log::Error("renderer: shaders did not build on ", window.glRenderer(), "; nothing will draw");
}

RenderModule::~RenderModule() {
    renderer_.reset();
    // Cleared only if the slot still holds this module, so that another one registered there keeps
    // its place.
    if (Services().render == this) Services().render = nullptr;
}

// Null while no module is registered, so callers have to check, as the free SaveScreenshotPNG()
// does.
RenderModule* RenderModule::Current() {
    return Services().render;
}
bool RenderModule::ok() const {
    return renderer_->ok();
}

void RenderModule::Render() {
    if (window_.minimized()) return;
    // Under a full-screen opaque picture (an ad card) the world's cameras would draw unseen.
    const Engine* engine = Engine::Current();
    // With no engine running the argument is true and the world is drawn; only a covered screen
    // turns it off.
    renderer_->RenderFrame(!(engine && engine->ScreenCovered()));
    window_.Swap();
}

void RenderModule::RenderFrame() {
    renderer_->RenderFrame();
}

int RenderModule::AddOverlayPass(OverlayPass pass, int order) {
    assert(pass && "an overlay pass needs a function");
    return renderer_->AddOverlay(std::move(pass), order);
}

void RenderModule::RemoveOverlayPass(int id) {
    renderer_->RemoveOverlay(id);
}
const FrameStats& RenderModule::stats() const {
    return renderer_->stats();
}
int RenderModule::width() const {
    return window_.drawableWidth();
}
int RenderModule::height() const {
    return window_.drawableHeight();
}

bool RenderModule::ReadPixels(ImageRGBA& out) {
    return renderer_->ReadPixels(out);
}
void RenderModule::WaitForGpu() {
    renderer_->WaitForGpu();
}

bool RenderModule::SaveScreenshotPNG(const std::string& path) {
    // Without this check, RenderFrame() below would start a second frame inside the one being
    // drawn.
    if (renderer_->inFrame()) {
        Log::Error("screenshot \"", path, "\": asked for while a frame is drawing; ask between frames");
        return false;
    }
    // The frame already shown may be gone from the back buffer after the swap; drawing the same
    // state again gives the same picture, since drawing changes nothing in the world.
    renderer_->RenderFrame();
    ImageRGBA image;
    if (!renderer_->ReadPixels(image)) {
        Log::Error("screenshot \"", path, "\": cannot read the frame back");
        return false;
    }
    if (!WritePNG(path, image)) {
        Log::Error("screenshot \"", path, "\": cannot write the file");
        return false;
    }
    Log::Info("screenshot ", image.width, "x", image.height, " written to ", path);
    return true;
}

// Each shader kind adds its vertex source and then its fragment source, so a shader named "x"
// gives "x.vert" and "x.frag". No member is used, so the list does not depend on whether the
// renderer's own shaders built.
std::vector<std::pair<std::string, std::string>> RenderModule::GlesShaderSources() {
    std::vector<std::pair<std::string, std::string>> out;
    for (detail::ShaderKind kind : detail::AllShaderKinds()) {
        const detail::ShaderSource s = detail::ShaderFor(kind, true);
        out.emplace_back(std::string(s.name) + ".vert", s.vertex);
        out.emplace_back(std::string(s.name) + ".frag", s.fragment);
    }
    return out;
}

bool RenderModule::CheckGlesShaders(std::string* log) {
    return renderer_->CheckGles(log);
}

bool SaveScreenshotPNG(const std::string& path) {
    if (!Services().render) {
        Log::Error("screenshot \"", path, "\": no renderer is running (a headless run draws nothing)");
        return false;
    }
    return Services().render->SaveScreenshotPNG(path);
}

}  // namespace engine
