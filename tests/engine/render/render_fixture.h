// A headless engine with a real GL context behind it: an offscreen window (SDL's offscreen video
// driver, no display needed) and a render module. A machine that cannot make the context fails the
// test with the reason; it never skips silently.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "tests/support/harness.h"

namespace test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Brightness() const { return r + g + b; }
    int DistanceTo(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override;
    void TearDown() override;

    engine::World& world() { return harness_->world(); }
    Harness& harness() { return *harness_; }
    engine::RenderModule& render() { return *render_; }
    engine::platform::Window& window() { return *window_; }

    // A camera at `position` looking along +Z, clearing to `background`.
    engine::Camera* AddCamera(const engine::Vector3& position = {0, 0, 0},
                              const engine::Color& background = engine::Color::Black());
    engine::MeshRenderer* AddShape(const std::string& name, engine::PrimitiveShape shape,
                                   const engine::Vector3& position, const engine::Color& color,
                                   bool isStatic = false);
    engine::Light* AddSun(const engine::Vector3& eulerDegrees = {50, 30, 0}, float intensity = 1.0f);
    // A RenderSettings with no fog and a plain ambient, so colours in tests are predictable.
    engine::RenderSettings* AddClearAir(const engine::Color& ambient = {0.2f, 0.2f, 0.2f, 1.0f});

    // Draws a frame and reads it back.
    const engine::ImageRGBA& Draw();
    Rgb PixelAt(int x, int y) const;
    Rgb PixelAt(const engine::Vector3& screenPoint) const;
    // How many pixels differ from `colour` by more than `tolerance` (sum of channel differences).
    int CountUnlike(const Rgb& colour, int tolerance = 24) const;

private:
    std::unique_ptr<Harness> harness_;
    std::unique_ptr<engine::platform::Window> window_;
    std::unique_ptr<engine::RenderModule> render_;
    engine::ImageRGBA image_;
};

}  // namespace test
