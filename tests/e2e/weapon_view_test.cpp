// End to end: the weapon as the player sees it, rendered offscreen in mission 1. Drawn by its own
// camera, a weapon held against a wall shows whole (the main camera alone buries its barrel in the
// wall), and the sniper rifle aimed fills the screen with its scope: a round field in black.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Share of pixels in a rectangle (pixels from the top left) that differ clearly from `other`.
    double Changed(const Shot& other, int x0, int y0, int x1, int y1, int threshold = 60) const {
        int changed = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total) {
                const unsigned char *a = At(x, y), *b = other.At(x, y);
                changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > threshold;
            }
        return total ? double(changed) / total : 0.0;
    }
    // Share of pixels in a rectangle that are black or nearly.
    double Black(int x0, int y0, int x1, int y1) const {
        int black = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total) black += At(x, y)[0] + At(x, y)[1] + At(x, y)[2] < 30;
        return total ? double(black) / total : 0.0;
    }
};

struct Mission {
    test::ScratchDir dir;
    std::string prefs;

    explicit Mission(int primaryWeapon = 1) {
        prefs = (dir / "prefs.sqlite").string();
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("SelectedLevel", 1);
        store->SetInt("SelWeapon1", primaryWeapon);
        store->SetString("PWepStatus" + std::to_string(primaryWeapon), "Unlocked");
    }
    // Mission 1 at `seconds`, with the script's steps applied first.
    Shot Take(const std::string& name, const std::string& steps, const char* seconds) {
        const auto script = dir.Write(name + ".json", "[" + steps + "]");
        const auto png = (dir / (name + ".png")).string();
        const auto run = test::RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs, "--script",
                                        script.string(), "--seconds", seconds, "--screenshot", png});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Shot s;
        int channels = 0;
        unsigned char* data = stbi_load(png.c_str(), &s.width, &s.height, &channels, 4);
        EXPECT_TRUE(data) << run.output;
        if (data) {
            s.rgba.assign(data, data + static_cast<size_t>(s.width) * s.height * 4);
            stbi_image_free(data);
        }
        return s;
    }
};

// Mission 1's compound stands turned by 45 degrees: the player stands in its south-west corner
// facing the south wall 7 m away, before any alien has seen him. The wall that the weapon meets is a
// crate's box moved to fill the view from 0.3 m in front of the eyes: nearer than a wall can come to
// the body, so that the whole barrel and most of the receiver are inside it.
const std::string kStand =
    R"({"at": 0.3, "set": "Player/Transform.position", "value": [-30.41, 1.0, -43.33]},
       {"at": 0.3, "set": "CameraRig/SmoothMouseLook.rotationX", "value": 180})";
const std::string kWallAtTheFace =
    R"(, {"at": 0.3, "set": "Levels/Level1/Mission1/Geometry/Crate1/Mesh/Transform.localPosition",
         "value": [-14.01, 0.94, -25.41]})";
const std::string kNoWeapon =
    R"(, {"at": 0.35, "set": "CameraRig/MainCamera/WeaponPivot/Weapons/Transform.localScale", "value": [0, 0, 0]})";
const std::string kOneCamera =
    R"(, {"at": 0.3, "set": "CameraRig/ReconfigurePrefab.TwoCameraSetup", "value": false})";

// The dark rifle against the dark bricks differs by little: summed over the channels.
constexpr int kWeaponContrast = 20;

// The pixels where the weapon shows: those that change when it is put away.
std::vector<bool> WeaponPixels(const Shot& with, const Shot& without) {
    std::vector<bool> mask(static_cast<size_t>(with.width) * with.height);
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            mask[static_cast<size_t>(y) * with.width + x] =
                with.Changed(without, x, y, x + 1, y + 1, kWeaponContrast) > 0.0;
    return mask;
}

// Share of the weapon seen in the open that still shows against the wall.
double StillShown(const std::vector<bool>& open, const std::vector<bool>& wall) {
    size_t inOpen = 0, inBoth = 0;
    for (size_t i = 0; i < open.size(); ++i) {
        inOpen += open[i];
        inBoth += open[i] && wall[i];
    }
    return inOpen ? double(inBoth) / double(inOpen) : 0.0;
}

TEST(WeaponView, AgainstAWallTheWeaponCameraDrawsTheWholeWeaponOverIt) {
    Mission m(3);
    const auto weaponAt = [&](const std::string& place, const std::string& setUp, const std::string& name) {
        const Shot with = m.Take(name, place + setUp, "1.2");
        const Shot without = m.Take(name + "-bare", place + setUp + kNoWeapon, "1.2");
        return WeaponPixels(with, without);
    };
    const auto twoOpen = weaponAt(kStand, "", "two-open");
    const auto twoWall = weaponAt(kStand + kWallAtTheFace, "", "two-wall");
    const auto oneOpen = weaponAt(kStand, kOneCamera, "one-open");
    const auto oneWall = weaponAt(kStand + kWallAtTheFace, kOneCamera, "one-wall");
    const double two = StillShown(twoOpen, twoWall), one = StillShown(oneOpen, oneWall);
    // Not all of it: where the dark rifle meets the dark box the two hardly differ.
    EXPECT_GT(two, 0.85) << "drawn by its own camera the weapon shows whole in front of the wall";
    EXPECT_LT(one, two - 0.1) << "drawn by the main camera alone the wall hides a good part of it";
}

TEST(WeaponView, TheSniperRifleAimedShowsItsScope) {
    Mission m(3);  // the sniper rifle, third of the primary weapons
    const std::string aim = R"({"at": 0.5, "button": "Zoom", "down": true})";
    const Shot hip = m.Take("hip", R"({"at": 0.5, "print": "GameManager.Health"})", "2.0");
    const Shot scoped = m.Take("scoped", aim, "2.0");
    ASSERT_EQ(scoped.width, 1280);
    // Left of the round field, below the health figure and above the joystick: the black surround.
    EXPECT_GT(scoped.Black(0, 150, 290, 390), 0.97);
    EXPECT_LT(hip.Black(0, 150, 290, 390), 0.05) << "no surround at the hip";
    // Inside the field the level shows, magnified; the rifle itself is put away.
    EXPECT_LT(scoped.Black(420, 180, 600, 330), 0.1);
    EXPECT_LT(scoped.Black(700, 420, 860, 600), 0.3) << "no rifle model in the field";
}

}  // namespace
