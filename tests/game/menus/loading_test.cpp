// The loading page: its figure, and a real load that moves the bar through values on the way.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/menus/loading.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

// Checks the loading page twice: first its static figure text on its own, then a real load sampled
// frame by frame until the target scene is active. The target travels through the static
// LevelToLoad, so it must be set before the page's scene loads.
TEST(LoadingPage, TheFigureIsAWholePercentageWithHalvesToEven) {
    // 12.5 goes down to 12 and 37.5 up to 38, so plain half-up rounding would fail on the first.
    const std::pair<float, const char*> cases[] = {{0.0f, "0%"},  {0.125f, "12%"}, {0.375f, "38%"},
                                                   {0.9f, "90%"}, {0.005f, "0%"},  {1.0f, "100%"}};
    for (const auto& [progress, text] : cases)
        EXPECT_EQ(game::Loading::ProgressText(progress), text) << progress;
}

TEST(LoadingPage, LoadsItsSceneOverSeveralFramesWithTheBarOnTheWay) {
    test::Harness h(test::HarnessOptions{.registerTypes = game::RegisterGameTypes});
    h.prefs().SetInt("SelectedLevel", 2);
    game::Loading::LevelToLoad = "Theme2";
    ASSERT_TRUE(h.LoadScene("Loading")) << h.lastError();
    std::vector<float> fills;
    const bool loaded = h.StepUntil([&] {
        // Once the page is gone the lookup gives null, and sampling stops.
        if (auto* page = h.world().FindObjectOfType<game::Loading>())
            fills.push_back(page->LoadingBar->fillAmount);
        return h.world().ActiveScene().name == "Theme2";
    });
    ASSERT_TRUE(loaded);
    int between = 0;
    for (float f : fills) between += f > 0.0f && f < 1.0f;
    EXPECT_GT(between, 2) << "the bar moves through the load";
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    // Static, so it would otherwise outlive this test.
    game::Loading::LevelToLoad = "Menu";
}

}  // namespace
