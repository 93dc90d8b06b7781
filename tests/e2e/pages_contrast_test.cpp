// End to end: every text on every page reads clearly, at a common screen and at a tall phone held
// sideways. Each page state is shot twice offscreen, as it is and with every text of its scene
// hidden; where the two differ lies the ink of the texts. Each separate word of ink must stand out
// from what the second shot shows behind it by at least 4.5 : 1.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/run_game.h"
#include "tests/e2e/text_contrast.h"

namespace {

nlohmann::json ReadContent(const std::string& path) {
    std::ifstream in(std::string(CS_CONTENT_DIR) + "/" + path);
    return nlohmann::json::parse(in);
}

// The path (names from a scene root) of every object of a scene with a Text, through the prefabs
// the scene places (under the name the scene gives them).
void CollectTexts(const nlohmann::json& object, const std::string& parent, std::vector<std::string>& out) {
    const std::string name = object.value("name", "");
    const std::string path = parent.empty() ? name : parent + "/" + name;
    if (object.contains("prefab")) {
        nlohmann::json placed = ReadContent("prefabs/" + object.value("prefab", "") + ".json");
        placed["name"] = name;
        CollectTexts(placed, parent, out);
        return;
    }
    for (const auto& c : object.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "Text") out.push_back(path);
    for (const auto& child : object.value("children", nlohmann::json::array()))
        CollectTexts(child, path, out);
}
std::vector<std::string> TextsOf(const std::string& scene) {
    const auto doc = ReadContent("scenes/" + scene + ".json");
    std::vector<std::string> out;
    for (const auto& object : doc.at("objects")) CollectTexts(object, "", out);
    return out;
}

// A word of ink: the pixels where the two shots differ, joined across the gaps between letters.
struct Ink {
    std::vector<size_t> pixels;
    int x0, y0, x1, y1;
};
std::vector<Ink> InkOf(const test::Picture& shown, const test::Picture& hidden) {
    const int w = shown.width, h = shown.height;
    // Any clear difference is ink: a faint label must be found to be judged.
    constexpr int kLeastDifference = 12;
    std::vector<char> ink(static_cast<size_t>(w) * h, 0);
    for (size_t i = 0; i < ink.size(); ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(int(shown.rgba[i * 4 + k]) - int(hidden.rgba[i * 4 + k]));
        ink[i] = d > kLeastDifference;
    }
    const int gap = std::max(2, h / 360);  // between two letters of a word at this screen's scale
    const size_t leastPixels = static_cast<size_t>(12 * (h / 720.0) * (h / 720.0));
    std::vector<Ink> words;
    std::vector<size_t> stack;
    for (size_t start = 0; start < ink.size(); ++start) {
        if (ink[start] != 1) continue;
        Ink word{{}, w, h, 0, 0};
        ink[start] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            word.pixels.push_back(i);
            const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            word.x0 = std::min(word.x0, x), word.x1 = std::max(word.x1, x + 1);
            word.y0 = std::min(word.y0, y), word.y1 = std::max(word.y1, y + 1);
            for (int ny = std::max(0, y - gap); ny <= std::min(h - 1, y + gap); ++ny)
                for (int nx = std::max(0, x - gap); nx <= std::min(w - 1, x + gap); ++nx) {
                    const size_t n = static_cast<size_t>(ny) * w + nx;
                    if (ink[n] == 1) ink[n] = 2, stack.push_back(n);
                }
        }
        if (word.pixels.size() >= leastPixels) words.push_back(std::move(word));
    }
    return words;
}

struct PageState {
    const char* name;
    const char* scene;       // where the run starts
    const char* textsScene;  // whose texts are on screen
    const char* steps;       // what the player does first
    const char* under;       // the texts judged: those below this path ("" for all of them); a panel
                             // dims the page behind it, whose texts are not to be read meanwhile
    double shotAt = 2.0;     // entrances and panels have settled
    size_t leastWords = 3;   // the page's own texts, found at all
};
void PrintTo(const PageState& p, std::ostream* os) {
    *os << p.name;
}

const PageState kStates[] = {
    {"menu", "Menu", "Menu", "", "", 2.0, 10},
    {"story", "Menu", "Menu", R"({"at": 0.5, "press": "MenuCanvas/StoryButton"})", "MenuCanvas/StoryPannel",
     3.0, 10},
    {"story_second_page", "Menu", "Menu",
     R"({"at": 0.5, "press": "MenuCanvas/StoryButton"}, {"at": 2.0, "press": "MenuCanvas/StoryPannel/StoryBoard/NextButton"})",
     "MenuCanvas/StoryPannel", 3.5, 10},
    {"settings", "Menu", "Menu", R"({"at": 0.5, "press": "MenuCanvas/SettingsButton"})",
     "MenuCanvas/SettingsPannel", 2.0, 4},
    {"settings_sound_off", "Menu", "Menu",
     R"({"at": 0.5, "press": "MenuCanvas/SettingsButton"}, {"at": 1.5, "press": "MenuCanvas/SettingsPannel/SettingsBoard/SoundOnButton"})",
     "MenuCanvas/SettingsPannel", 2.5, 4},
    {"menu_exit_dialog", "Menu", "Menu", R"({"at": 0.5, "key": "Escape", "down": true})", "ExitPage", 2.0, 3},
    {"shop_primary", "WeaponSelection", "WeaponSelection", "", "", 2.0, 10},
    {"shop_primary_for_sale", "WeaponSelection", "WeaponSelection",
     R"({"at": 0.5, "press": "ShopCanvas/NextButton"})", "", 2.0, 10},
    {"shop_hand_guns", "WeaponSelection", "WeaponSelection", R"({"at": 0.5, "press": "ShopCanvas/Tab2"})", "",
     2.0, 6},
    {"shop_melee", "WeaponSelection", "WeaponSelection", R"({"at": 0.5, "press": "ShopCanvas/Tab3"})", "",
     2.0, 10},
    {"selection", "LevelSelection", "LevelSelection", "", "", 2.0, 20},
    {"loading", "LevelSelection", "Loading", R"({"at": 0.2, "press": "SelectionCanvas/Preview/PlayButton"})",
     "", 0.5, 2},
};

struct Size {
    int width, height;
};
class PageContrast : public ::testing::TestWithParam<std::tuple<PageState, Size>> {};

TEST_P(PageContrast, EveryWordStandsOutFromWhatIsBehindIt) {
    const auto& [page, size] = GetParam();
    test::ScratchDir dir;
    auto shoot = [&](const std::string& name, const std::string& steps) {
        const auto script = dir.Write(name + ".json", "[" + steps + "]");
        const auto png = (dir / (name + ".png")).string();
        const auto run = test::RunGame(
            {"--headless", "--size", std::to_string(size.width) + "x" + std::to_string(size.height),
             "--scene", page.scene, "--prefs", (dir / (name + ".sqlite")).string(), "--script",
             script.string(), "--seconds", std::to_string(page.shotAt), "--screenshot", png});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        test::Picture shot;
        EXPECT_TRUE(shot.Load(png)) << run.output;
        return shot;
    };
    std::string hiding = page.steps;
    const std::string at = std::to_string(page.shotAt - 0.05);
    for (const std::string& text : TextsOf(page.textsScene)) {
        if (!text.starts_with(page.under)) continue;
        hiding += std::string(hiding.empty() ? "" : ", ") + R"({"at": )" + at + R"(, "set": ")" + text +
                  R"(/Transform.localScale", "value": [0, 0, 0]})";
    }
    const test::Picture shown = shoot("shown", page.steps), hidden = shoot("hidden", hiding);
    ASSERT_EQ(shown.width, size.width);
    ASSERT_EQ(hidden.width, size.width);
    const std::vector<Ink> words = InkOf(shown, hidden);
    EXPECT_GE(words.size(), page.leastWords) << "the page's texts are found";
    for (const Ink& word : words) {
        std::vector<double> ink, behind;
        double inkSum = 0, behindSum = 0;
        for (const size_t i : word.pixels) {
            const int x = static_cast<int>(i % size.width), y = static_cast<int>(i / size.width);
            ink.push_back(test::Luminance(shown.At(x, y)));
            behind.push_back(test::Luminance(hidden.At(x, y)));
            inkSum += ink.back(), behindSum += behind.back();
        }
        EXPECT_GE(test::InkContrast(ink, behind, inkSum > behindSum), test::kLeastTextContrast)
            << "the text at " << word.x0 << "," << word.y0 << " to " << word.x1 << "," << word.y1;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageContrast,
                         ::testing::Combine(::testing::ValuesIn(kStates),
                                            ::testing::Values(Size{1280, 720}, Size{2400, 1080})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param).width);
                         });

}  // namespace
