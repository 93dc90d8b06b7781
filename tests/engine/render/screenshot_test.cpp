// Screenshots and the frame's own upkeep: a screenshot is a valid PNG of what was on screen, taken
// between frames; a headless run says why it has none; and steady frames create no GL objects.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/render/render_fixture.h"

namespace {

using engine::Color;
using engine::PrimitiveShape;

class Screenshots : public test::RenderTest {};

TEST_F(Screenshots, AreValidPngsOfTheFrameRightWayUp) {
    AddClearAir();
    AddSun();
    AddCamera({0, 0, 0}, {0, 0, 0.5f});
    AddShape("Box", PrimitiveShape::Box, {0, 1.0f, 4}, {1, 1, 0});
    render().AddOverlayPass([](const engine::RenderContext& ctx) {
        ctx.canvas.DrawRect({0, 0, 20, 20}, {1, 0, 0, 1});
    });
    const engine::ImageRGBA& frame = Draw();
    const std::string path = harness().TempFile("shot.png").string();
    ASSERT_TRUE(engine::SaveScreenshotPNG(path));

    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    int w = 0, h = 0, channels = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // PNG rows run top-down; the frame's bottom-left red square is in the file's last rows.
    const auto filePixel = [&](int x, int yFromBottom) {
        const unsigned char* p = png + (static_cast<size_t>(h - 1 - yFromBottom) * w + x) * 3;
        return test::Rgb{p[0], p[1], p[2]};
    };
    for (const auto& [x, y] : {std::pair{5, 5}, {kWidth / 2, kHeight / 2 + 40}, {kWidth - 3, kHeight - 3}}) {
        const uint8_t* f = frame.At(x, y);
        EXPECT_EQ(filePixel(x, y).DistanceTo({f[0], f[1], f[2]}), 0) << "at " << x << ", " << y;
    }
    EXPECT_GT(filePixel(5, 5).r, 200);
    stbi_image_free(png);
}

TEST_F(Screenshots, FailWithALogLineWhenTheFileCannotBeWritten) {
    AddCamera();
    harness().log().Clear();
    EXPECT_FALSE(engine::SaveScreenshotPNG("/nonexistent-folder/shot.png"));
    EXPECT_EQ(harness().log().CountContaining("/nonexistent-folder/shot.png"), 1);
}

TEST(HeadlessScreenshots, SayThereIsNoRenderer) {
    test::Harness h;
    EXPECT_FALSE(engine::SaveScreenshotPNG(h.TempFile("shot.png").string()));
    EXPECT_EQ(h.log().CountContaining("no renderer is running"), 1);
    EXPECT_FALSE(std::filesystem::exists(h.TempFile("shot.png")));
}

// GL hands out object names in order, so the next name of each kind after a run of frames shows
// whether those frames made objects. Drivers differ in reusing freed names, so the probe first
// measures how far it moves the names itself.
TEST_F(Screenshots, SteadyFramesCreateNoGlObjects) {
    AddClearAir();
    AddSun();
    engine::Camera* cam = AddCamera();
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    for (int i = 0; i < 30; ++i) {
        auto* r = AddShape("Piece", PrimitiveShape::Box, {static_cast<float>(i % 6) - 3, 0, 6.0f + i / 6},
                           {1, 0.5f, 0}, i % 2 == 0);
        r->material.texture.pattern =
            i % 3 == 0 ? engine::TexturePattern::Checker : engine::TexturePattern::Noise;
    }
    auto* ps = engine::GameObject::Create("Smoke")->AddComponent<engine::ParticleSystem>();
    ps->blend = engine::ParticleBlend::Alpha;
    ps->emissionRate = 50;
    render().AddOverlayPass([](const engine::RenderContext& ctx) {
        ctx.canvas.DrawRect({0, 0, 5, 5}, Color::White());
    });
    const auto nextNames = [] {
        GLuint names[3];
        glGenBuffers(1, &names[0]);
        glGenTextures(1, &names[1]);
        glGenVertexArrays(1, &names[2]);
        glDeleteBuffers(1, &names[0]);
        glDeleteTextures(1, &names[1]);
        glDeleteVertexArrays(1, &names[2]);
        return std::vector<GLuint>(names, names + 3);
    };
    for (int i = 0; i < 3; ++i) {
        harness().Step();
        Draw();
    }
    const auto first = nextNames();
    const auto before = nextNames();
    for (int i = 0; i < 20; ++i) {
        harness().Step();
        cam->transform()->SetEulerAngles({0, static_cast<float>(i), 0});
        Draw();
    }
    const auto after = nextNames();
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(after[k] - before[k], before[k] - first[k])
            << "buffers, textures and vertex arrays: kind " << k;
    EXPECT_GT(render().stats().particles, 0);
}

}  // namespace
