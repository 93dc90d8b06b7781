// End to end: what a person sees of mission 1, rendered offscreen. The health figure is drawn where
// the HUD puts it, the on-screen controls are there, and the 3D view is neither blank nor one colour.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <set>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool Load(const std::string& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (!data) return false;
        rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
        stbi_image_free(data);
        return true;
    }
    // Share of pixels in a rectangle (pixels from the top left) that differ clearly from `other`.
    double Changed(const Picture& other, int x0, int y0, int x1, int y1) const {
        int changed = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
                changed += d > 60;
            }
        return total ? double(changed) / total : 0.0;
    }
    // Pixels in a rectangle that read as clearly red (the hit marker's tint).
    int Reddish(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
                n += r > g + 50 && r > b + 50;
            }
        return n;
    }
    size_t DistinctColours(int x0, int y0, int x1, int y1) const {
        std::set<uint32_t> colours;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                colours.insert((uint32_t(rgba[i] >> 3) << 10) | (uint32_t(rgba[i + 1] >> 3) << 5) | (rgba[i + 2] >> 3));
            }
        return colours.size();
    }
};

// A shot of mission 1 after 1.5 s, with the script's steps applied first.
Picture Shoot(const test::ScratchDir& dir, const std::string& name, const std::string& steps) {
    const auto prefs = dir / (name + ".sqlite");
    engine::PrefsStore::Open(prefs)->SetInt("SelectedLevel", 1);
    const auto script = dir.Write(name + ".json", "[" + steps + "]");
    const auto png = (dir / (name + ".png")).string();
    const auto run = test::RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script",
                                    script.string(), "--seconds", "1.5", "--screenshot", png});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Picture p;
    EXPECT_TRUE(p.Load(png)) << run.output;
    return p;
}

TEST(Screenshot, MissionOneShowsItsHudAndAThreeDimensionalView) {
    test::ScratchDir dir;
    const std::string noop = R"({"at": 0.1, "print": "GameManager.Health"})";
    const Picture normal = Shoot(dir, "normal", noop);
    ASSERT_EQ(normal.width, 1280);
    ASSERT_EQ(normal.height, 720);
    const Picture noHealth =
        Shoot(dir, "nohealth", R"({"at": 0.5, "set": "MissionCanvas/HUD/HealthText/Transform.localScale", "value": [0, 0, 0]})");
    const Picture noFire =
        Shoot(dir, "nofire", R"({"at": 0.5, "set": "MissionCanvas/HUD/FireButton/Transform.localScale", "value": [0, 0, 0]})");

    // The health figure sits in the top left corner under the bar, and nowhere else.
    EXPECT_GT(normal.Changed(noHealth, 30, 62, 330, 102), 0.05) << "the health figure is drawn in its place";
    EXPECT_LT(normal.Changed(noHealth, 400, 200, 1280, 720), 0.001) << "and changes nothing elsewhere";
    // The fire button, bottom right, large enough for a thumb.
    EXPECT_GT(normal.Changed(noFire, 1035, 475, 1225, 665), 0.3) << "the fire button is drawn";
    // The 3D view: below the horizon, between the joystick and the buttons, a lit and textured level
    // (walls and sand), not a flat fill.
    EXPECT_GT(normal.DistinctColours(340, 340, 760, 470), 30u);
}

// The proving ground 3.5 m in front of its stack of crates, looking a little down at it, with the
// script's steps after that; a shot at 1.35 s.
Picture ShootAtCrates(const test::ScratchDir& dir, const std::string& name, const std::string& steps) {
    const auto script = dir.Write(
        name + ".json", R"([{"at": 0.5, "set": "Player/Transform.position", "value": [3803.4, 1, -26.5]},
        {"at": 0.6, "set": "SmoothMouseLook.rotationY", "value": -12})" +
                            steps + "]");
    const auto png = (dir / (name + ".png")).string();
    const auto run =
        test::RunGame({"--headless", "--scene", "ProvingGround", "--prefs", (dir / "p.sqlite").string(),
                       "--script", script.string(), "--seconds", "1.6", "--at", "1.35", "--screenshot", png});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Picture p;
    EXPECT_TRUE(p.Load(png)) << run.output;
    return p;
}

TEST(Screenshot, TheCrosshairSitsMidScreenAndAHitShowsTheHitMarkerOverIt) {
    test::ScratchDir dir;
    const Picture aimed = ShootAtCrates(dir, "aimed", "");
    const Picture bare =
        ShootAtCrates(dir, "bare", R"(, {"at": 0.6, "set": "FPSPlayer.crosshairEnabled", "value": false})");
    // The fire button pressed as a finger or the mouse presses it: the shot breaks into a crate.
    const Picture hit = ShootAtCrates(dir, "hit", R"(, {"at": 1.2, "button": "Fire", "down": true},
        {"at": 1.3, "button": "Fire", "down": false})");
    const int x0 = 640 - 24, y0 = 360 - 24, x1 = 640 + 24, y1 = 360 + 24;
    EXPECT_GT(aimed.Changed(bare, x0, y0, x1, y1), 0.05) << "the crosshair is drawn in the middle";
    EXPECT_LT(aimed.Changed(bare, 0, 0, 560, 720), 0.001) << "and nowhere else";
    EXPECT_EQ(aimed.Reddish(x0, y0, x1, y1), 0) << "no hit marker before a hit";
    EXPECT_GT(hit.Reddish(x0, y0, x1, y1), 60) << "the hit marker over the crosshair";
}

}  // namespace
