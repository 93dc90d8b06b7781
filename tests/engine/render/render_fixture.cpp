// Render test fixture: see render_fixture.h.
#include "tests/engine/render/render_fixture.h"

#include "engine/math/math.h"

namespace test {

// Gives each test its own harness, offscreen window and renderer, plus helpers that build a scene
// and inspect the drawn result. SetUp creates the three in that order and TearDown releases them
// in reverse. The Add helpers create objects with settings that keep colours predictable. Draw
// renders a frame and stores it in image_, which PixelAt and CountUnlike read, so they describe
// the last Draw and not later scene changes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

void RenderTest::SetUp() {
    HarnessOptions options;
    options.registerTypes = [] { engine::RegisterRenderTypes(); };
    harness_ = std::make_unique<Harness>(options);
    engine::platform::WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.offscreen = true;
    settings.highDpi = false;
    std::string error;
    window_ = engine::platform::Window::Create(settings, &error);
    // A fatal failure here skips the test body, but TearDown still runs, and resetting a pointer
    // that was not filled does nothing.
    ASSERT_TRUE(window_) << "no GL context for the render tests: " << error
                         << "\n(the tests need SDL's offscreen video driver with Mesa EGL, or a display)";
    render_ = std::make_unique<engine::RenderModule>(*window_);
    ASSERT_TRUE(render_->ok()) << "the renderer's shaders did not build on " << window_->glRenderer();
}

void RenderTest::TearDown() {
    // The render module was built on the window, so it has to go before the window does.
    render_.reset();
    window_.reset();
    harness_.reset();
}

engine::Camera* RenderTest::AddCamera(const engine::Vector3& position, const engine::Color& background) {
    auto* go = engine::GameObject::Create("Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(position);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
}

engine::MeshRenderer* RenderTest::AddShape(const std::string& name, engine::PrimitiveShape shape,
                                           const engine::Vector3& position, const engine::Color& color,
                                           bool isStatic) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->shape = shape;
    r->material.color = color;
    // No highlight, so a surface's colour depends on its material colour and the diffuse and
    // ambient light.
    r->material.specular = 0.0f;
    r->isStatic = isStatic;
    return r;
}

engine::Light* RenderTest::AddSun(const engine::Vector3& eulerDegrees, float intensity) {
    auto* go = engine::GameObject::Create("Sun");
    go->transform()->SetEulerAngles(eulerDegrees);
    auto* light = go->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    light->intensity = intensity;
    return light;
}

engine::RenderSettings* RenderTest::AddClearAir(const engine::Color& ambient) {
    auto* s = engine::GameObject::Create("Atmosphere")->AddComponent<engine::RenderSettings>();
    s->fog = false;
    s->ambientLight = ambient;
    return s;
}

const engine::ImageRGBA& RenderTest::Draw() {
    render_->RenderFrame();
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(render_->ReadPixels(image_)) << "the frame could not be read back";
    return image_;
}

Rgb RenderTest::PixelAt(int x, int y) const {
    // A projected point just past the border reads the edge pixel: x 320 becomes 319.
    x = engine::Math::Clamp(x, 0, image_.width - 1);
    y = engine::Math::Clamp(y, 0, image_.height - 1);
    const uint8_t* p = image_.At(x, y);
    return {p[0], p[1], p[2]};
}

Rgb RenderTest::PixelAt(const engine::Vector3& s) const {
    // The cast drops the fraction, so 159.9 reads column 159. The depth in z is ignored.
    return PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
}

// The comparison is strict: against black with tolerance 24, (10, 10, 4) is not counted and (10,
// 10, 5) is.
int RenderTest::CountUnlike(const Rgb& colour, int tolerance) const {
    int n = 0;
    for (int y = 0; y < image_.height; ++y)
        for (int x = 0; x < image_.width; ++x)
            if (PixelAt(x, y).DistanceTo(colour) > tolerance) ++n;
    return n;
}

}  // namespace test
