// End to end: every text on every panel reads clearly. Each panel of mission 1 (and the exit
// dialog over it) is opened and shot offscreen; for each text the contrast between the text's own
// pixels and what is behind them (the region's typical pixel) must be at least 4.5 : 1, the
// figure for normal text in the usual accessibility guidelines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"
#include "tests/e2e/text_contrast.h"

namespace {

// A text's region on a 1280 x 720 shot (pixels from the top left) and whether its glyphs are the
// light or the dark pixels of it.
struct TextRegion {
    const char* what;
    int x0, y0, x1, y1;
    bool lightText;
};

struct PanelCase {
    const char* name;
    const char* opening;  // the script step that opens the panel
    std::vector<TextRegion> texts;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

// The contrast of a region's text: its glyphs are the lightest (or darkest) few pixels, what is
// behind them is the region's median pixel.
double Contrast(const test::Picture& shot, const TextRegion& r) {
    std::vector<double> l;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) l.push_back(test::Luminance(shot.At(x, y)));
    return test::InkContrast(l, l, r.lightText);
}

class PanelContrast : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelContrast, EveryTextStandsOutFromWhatIsBehindIt) {
    const PanelCase& c = GetParam();
    test::ScratchDir dir;
    const auto prefs = dir / "p.sqlite";
    engine::PrefsStore::Open(prefs)->SetInt("SelectedLevel", 1);
    const auto script = dir.Write("open.json", std::string("[{\"at\": 0.5, ") + c.opening + "}]");
    const auto png = (dir / "panel.png").string();
    const auto run = test::RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script",
                                    script.string(), "--seconds", "1.2", "--screenshot", png});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    test::Picture shot;
    ASSERT_TRUE(shot.Load(png)) << run.output;
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    for (const TextRegion& r : c.texts) EXPECT_GE(Contrast(shot, r), test::kLeastTextContrast) << r.what;
}

// The panels' layout: titles 700 x 80 at 120 above the centre, buttons 360 x 80 at 20 and 80 and
// 180 below it, each region taken a little inside its widget; the exit dialog's message and its two
// buttons on its own panel.
const TextRegion kTitle{"title", 300, 205, 980, 275, true};
const TextRegion kFirstButton{"first button", 490, 312, 790, 368, false};
const TextRegion kSecondButton{"second button", 490, 412, 790, 468, false};
const TextRegion kThirdButton{"third button", 490, 512, 790, 568, false};

INSTANTIATE_TEST_SUITE_P(
    E2E, PanelContrast,
    ::testing::Values(
        PanelCase{"pause",
                  R"("call": "GameManager.PauseGame", "arg": true)",
                  {kTitle, kFirstButton, kSecondButton, kThirdButton}},
        PanelCase{"exit_dialog",
                  R"("key": "Escape", "down": true)",
                  {{"message", 360, 255, 920, 325, true},
                   {"yes", 400, 398, 600, 462, false},
                   {"no", 680, 398, 880, 462, false}}},
        PanelCase{
            "exit_dialog_over_the_pause",
            R"("call": "GameManager.PauseGame", "arg": true}, {"at": 0.7, "key": "Escape", "down": true)",
            {{"message", 360, 255, 920, 325, true}, {"yes", 400, 398, 600, 462, false}}},
        PanelCase{"grenade_offer",
                  R"("call": "GameManager.ShowWatchVideoForGrenade")",
                  {kTitle, kFirstButton, kSecondButton}},
        PanelCase{"continue_offer", R"("call": "GameManager.ShowSavePopup")", {kTitle}},
        PanelCase{"shooting_help", R"("call": "GameManager.showShootHelp")", {kTitle, kFirstButton}},
        PanelCase{"switch_help", R"("call": "GameManager.showSwitchHelp")", {kTitle, kFirstButton}},
        PanelCase{"level_help", R"("call": "GameManager.DelayedLevelHelp")", {kTitle, kFirstButton}}));

}  // namespace
