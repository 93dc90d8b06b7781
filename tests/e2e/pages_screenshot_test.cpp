// End to end: every page as a person sees it, rendered offscreen at a common screen (1280x720) and
// at a tall phone held sideways (2400x1080). Each shot must be more than a flat fill, and each key
// widget must be drawn inside the part of the screen the page's layout gives it: hiding the widget
// changes pixels there and nowhere else. No picture is compared pixel for pixel.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <set>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

struct Shot {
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
    size_t DistinctColours() const {
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
            colours.insert((uint32_t(rgba[i] >> 3) << 10) | (uint32_t(rgba[i + 1] >> 3) << 5) |
                           (rgba[i + 2] >> 3));
        return colours.size();
    }
};

// Where two shots differ clearly, as fractions of the screen from the top left; empty when nowhere.
struct Change {
    int pixels = 0;
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
};
Change Compare(const Shot& a, const Shot& b) {
    Change c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
            int d = 0;
            for (int k = 0; k < 3; ++k) d += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
            if (d <= 60) continue;
            ++c.pixels;
            c.x0 = std::min(c.x0, float(x) / a.width);
            c.x1 = std::max(c.x1, float(x + 1) / a.width);
            c.y0 = std::min(c.y0, float(y) / a.height);
            c.y1 = std::max(c.y1, float(y + 1) / a.height);
        }
    return c;
}

struct Widget {
    const char* path;      // hidden for the comparison shot
    float x0, y0, x1, y1;  // where the layout puts it, fractions from the top left
};
struct Page {
    const char* name;
    const char* scene;
    const char* steps;  // what the player does first
    std::vector<Widget> widgets;
    double shotAt = 2.0;  // entrances and panels have settled
};
void PrintTo(const Page& p, std::ostream* os) {
    *os << p.name;
}

const Page kPages[] = {
    {"menu",
     "Menu",
     "",
     {{"MenuCanvas/Title", 0.0f, 0.0f, 0.6f, 0.2f},
      {"MenuCanvas/PlayButton/Label", 0.6f, 0.4f, 1.0f, 0.7f},
      {"MenuCanvas/AchievementsButton/Label", 0.0f, 0.85f, 0.6f, 1.0f}}},
    {"story",
     "Menu",
     R"({"at": 0.5, "press": "MenuCanvas/StoryButton"})",
     {{"MenuCanvas/StoryPannel/StoryBoard/Page1", 0.1f, 0.15f, 0.9f, 0.8f},
      {"MenuCanvas/StoryPannel/StoryBoard/NextButton/Label", 0.3f, 0.7f, 0.7f, 0.95f}}},
    {"settings",
     "Menu",
     R"({"at": 0.5, "press": "MenuCanvas/SettingsButton"})",
     {{"MenuCanvas/SettingsPannel/SettingsBoard/SoundLabel", 0.2f, 0.3f, 0.6f, 0.6f},
      {"MenuCanvas/SettingsPannel/SettingsBoard/SoundOnButton/Label", 0.4f, 0.3f, 0.8f, 0.6f}}},
    {"shop",
     "WeaponSelection",
     "",
     {{"ShopCanvas/GunName", 0.25f, 0.2f, 0.75f, 0.4f},
      {"ShopCanvas/ActionButton/Label", 0.6f, 0.6f, 1.0f, 0.9f},
      {"ShopCanvas/AssaultRifleSpec/Value0", 0.0f, 0.3f, 0.4f, 0.6f},
      {"ShopCanvas/Coins/Money", 0.6f, 0.0f, 1.0f, 0.2f}}},
    {"hand guns",
     "WeaponSelection",
     R"({"at": 0.5, "press": "ShopCanvas/Tab2"})",
     {{"ShopCanvas/HandGuns/Gun2/Name", 0.3f, 0.3f, 0.7f, 0.7f},
      {"ShopCanvas/HandGuns/Gun3/BuyButton/Label", 0.55f, 0.6f, 1.0f, 0.95f}}},
    {"selection",
     "LevelSelection",
     "",
     {{"SelectionCanvas/Missions/Mission1/Number", 0.0f, 0.1f, 0.35f, 0.45f},
      {"SelectionCanvas/Preview/Title", 0.5f, 0.55f, 1.0f, 0.75f},
      {"SelectionCanvas/Preview/Picture", 0.5f, 0.1f, 1.0f, 0.65f}}},
    // The loading page while it loads mission 1, pressed for on the selection page.
    {"loading",
     "LevelSelection",
     R"({"at": 0.2, "press": "SelectionCanvas/Preview/PlayButton"})",
     {{"LoadingCanvas/Title", 0.2f, 0.2f, 0.8f, 0.45f},
      {"LoadingCanvas/BarFrame/Bar", 0.15f, 0.4f, 0.85f, 0.6f},
      {"LoadingCanvas/Tip", 0.05f, 0.8f, 0.95f, 1.0f}},
     0.5},
};

struct Size {
    int width, height;
};
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}
class PageShots : public ::testing::TestWithParam<std::tuple<Page, Size>> {};

TEST_P(PageShots, LookFinishedWithTheirKeyWidgetsInPlace) {
    const auto& [page, size] = GetParam();
    test::ScratchDir dir;
    const std::string sizeArg = std::to_string(size.width) + "x" + std::to_string(size.height);
    auto shoot = [&](const std::string& name, const std::string& hide) {
        std::string steps = page.steps;
        if (!hide.empty())
            steps += std::string(steps.empty() ? "" : ", ") + R"({"at": )" +
                     std::to_string(page.shotAt - 0.1) + R"(, "set": ")" + hide +
                     R"(/Transform.localScale", "value": [0, 0, 0]})";
        const auto script = dir.Write(name + ".json", "[" + steps + "]");
        const auto png = (dir / (name + ".png")).string();
        // A fresh store each time, so every shot shows the page as a first run does.
        const auto run = test::RunGame({"--headless", "--size", sizeArg, "--scene", page.scene, "--prefs",
                                        (dir / (name + ".sqlite")).string(), "--script", script.string(),
                                        "--seconds", std::to_string(page.shotAt), "--screenshot", png});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Shot shot;
        EXPECT_TRUE(shot.Load(png)) << run.output;
        return shot;
    };
    const Shot normal = shoot("normal", "");
    ASSERT_EQ(normal.width, size.width);
    ASSERT_EQ(normal.height, size.height);
    EXPECT_GT(normal.DistinctColours(), 40u) << "more than a flat fill";
    for (size_t i = 0; i < page.widgets.size(); ++i) {
        const Widget& w = page.widgets[i];
        const Change c = Compare(normal, shoot("hidden" + std::to_string(i), w.path));
        EXPECT_GT(c.pixels, 50) << w.path << " is drawn";
        constexpr float kSlack = 0.01f;
        EXPECT_TRUE(c.x0 >= w.x0 - kSlack && c.x1 <= w.x1 + kSlack && c.y0 >= w.y0 - kSlack &&
                    c.y1 <= w.y1 + kSlack)
            << w.path << " is drawn at " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1
            << ", outside its place " << w.x0 << "," << w.y0 << " to " << w.x1 << "," << w.y1;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageShots,
                         ::testing::Combine(::testing::ValuesIn(kPages),
                                            ::testing::Values(Size{1280, 720}, Size{2400, 1080})),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name + "_" + std::to_string(std::get<1>(info.param).width);
                         });

}  // namespace
