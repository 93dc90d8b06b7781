// The mission end pages on the build's scenes: the complete page's coins, unlock, texts and
// interstitial; where replay and retry lead.
#include <gtest/gtest.h>

#include "engine/ads/ads_module.h"
#include "engine/core/world.h"
#include "engine/platform/open_url.h"
#include "engine/ui/ui.h"
#include "game/menus/loading.h"
#include "game/mission/end_pages.h"
#include "game/mission/game_manager.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

// Searches the current world on each call, so it stays right after a scene is loaded again. The
// path and its Text must exist, as neither is checked.
engine::Text& TextAt(const std::string& path) {
    return *engine::World::Current().FindByPath(path)->GetComponent<engine::Text>();
}

// Visits the page twice for each case with the same prefs, which separates what happens on every
// arrival, the pay, from what happens at most once, the unlock.
TEST(LevelCompletePage, PaysTheMissionsCoinsEveryTimeAndConfirmsTheUnlockOnce) {
    struct Case {
        int mission, unlockedBefore, unlockedAfter;
        bool logsUnlock;
    } cases[] = {
        {2, 2, 3, true},    // the manager had not raised it: the page does
        {2, 3, 3, false},   // the usual case: raised already
        {20, 20, 21, true}, // the last mission opens the end of the campaign
    };
    for (const Case& c : cases) {
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        h.prefs().SetInt("SelectedLevel", c.mission);
        h.prefs().SetInt("LevelsUnlocked", c.unlockedBefore);
        h.prefs().SetInt("TotalMoney", 1000);
        // A static the page reads its figures from: the 7 and the 3 are expected back as the alien
        // and head shot counts.
        game::GameManager::lastMission = {c.mission, 7, 3};
        for (int visit = 1; visit <= 2; ++visit) {
            ASSERT_TRUE(h.LoadScene("LevelComplete")) << h.lastError();
            h.Step();
            game::LevelComplete* page = engine::World::Current().FindObjectOfType<game::LevelComplete>();
            ASSERT_TRUE(page);
            // Missions count from 1 and the lists from 0, so mission 20 reads entry 19. Using at()
            // makes a list that is too short throw instead of reading past its end.
            const int reward = page->LevelReward.at(static_cast<size_t>(c.mission - 1));
            const int bonus = page->LevelBonus.at(static_cast<size_t>(c.mission - 1));
            EXPECT_EQ(h.prefs().GetInt("TotalMoney"), 1000 + visit * (reward + bonus)) << "paid on every arrival";
            EXPECT_EQ(h.prefs().GetInt("LevelsUnlocked"), c.unlockedAfter);
            EXPECT_EQ(TextAt("PageCanvas/ScoreBoard/LevelText").text, std::to_string(c.mission));
            EXPECT_EQ(TextAt("PageCanvas/ScoreBoard/AlienCountText").text, "7");
            EXPECT_EQ(TextAt("PageCanvas/ScoreBoard/headShotsText").text, "3");
            EXPECT_EQ(TextAt("PageCanvas/ScoreBoard/TotalRewardText").text, std::to_string(reward + bonus));
        }
        // Counted over both visits. Mission 2 with 2 unlocked must log "UnlockLevel3" once, on the
        // first visit, and with 3 unlocked not at all.
        EXPECT_EQ(h.log().Count("UnlockLevel" + std::to_string(c.mission + 1)), c.logsUnlock ? 1 : 0) << c.mission;
    }
}

TEST(LevelCompletePage, AMissionTheListsDoNotCoverPaysNothingAndSaysSo) {
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    h.prefs().SetInt("SelectedLevel", 25);
    h.prefs().SetInt("LevelsUnlocked", 30);
    ASSERT_TRUE(h.LoadScene("LevelComplete"));
    h.Step();
    EXPECT_EQ(h.prefs().GetInt("TotalMoney"), 0);
    // Two messages are expected, as there are two lists to look in, the rewards and the bonuses.
    EXPECT_EQ(h.log().CountContaining("has no entry for mission 25"), 2);
}

// Presses a page's button by calling its handler, as the button's binding does.
void PressOn(const std::string& page, const std::string& button) {
    // Any page but LevelComplete is taken as LevelFailed, and a button name that matches nothing
    // does nothing, so a misspelt name shows up only in the caller's checks.
    engine::World& w = engine::World::Current();
    if (page == "LevelComplete") {
        game::LevelComplete* p = w.FindObjectOfType<game::LevelComplete>();
        ASSERT_TRUE(p);
        if (button == "Replay") p->Replay();
        if (button == "Next") p->Next();
        if (button == "Home") p->Home();
        if (button == "mGames") p->mGames();
    } else {
        game::LevelFailed* p = w.FindObjectOfType<game::LevelFailed>();
        ASSERT_TRUE(p);
        if (button == "Retry") p->Retry();
        if (button == "Home") p->Home();
        if (button == "mGames") p->mGames();
    }
}

// The scene follows the mission's remainder by 3: 7 leaves 1 and plays Theme1, 5 and 20 leave 2
// and play Theme2, and 3 and 6 leave 0 and play Theme3. A stored 0 also gives Theme3.
TEST(EndPages, ReplayAndRetryPlayTheMissionInItsOwnScene) {
    struct Case {
        const char* page;
        const char* button;
        int stored;
        const char* scene;
    } cases[] = {
        {"LevelComplete", "Replay", 3, "Theme3"}, {"LevelComplete", "Replay", 6, "Theme3"},
        {"LevelComplete", "Replay", 5, "Theme2"}, {"LevelComplete", "Replay", 7, "Theme1"},
        {"LevelFailed", "Retry", 3, "Theme3"},    {"LevelFailed", "Retry", 20, "Theme2"},
        {"LevelFailed", "Retry", 0, "Theme3"},
    };
    for (const Case& c : cases) {
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        h.prefs().SetInt("SelectedLevel", c.stored);
        ASSERT_TRUE(h.LoadScene(c.page));
        h.Step();
        // LevelToLoad is static and outlives each harness. Menu is no case's answer, so a value
        // left from the case before cannot pass for a new one.
        game::Loading::LevelToLoad = "Menu";
        PressOn(c.page, c.button);
        EXPECT_EQ(game::Loading::LevelToLoad, c.scene) << c.page << " " << c.stored;
        h.Step();
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Loading");
        EXPECT_EQ(h.prefs().GetInt("SelectedLevel"), c.stored) << "the same mission again";
    }
}

TEST(EndPages, TheirButtonsLeadWhereTheySayAndMoreGamesOpensTheStoreLink) {
    std::vector<std::string> opened;
    // The opener records the link instead of opening it. It holds a reference to the local list,
    // so it has to be taken out again before the test returns.
    engine::platform::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* page;
        const char* button;
        const char* scene;
    } cases[] = {{"LevelComplete", "Next", "WeaponSelection"}, {"LevelComplete", "Home", "Menu"},
                 {"LevelFailed", "Home", "Menu"}};
    for (const Case& c : cases) {
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        h.prefs().SetInt("SelectedLevel", 2);
        ASSERT_TRUE(h.LoadScene(c.page));
        h.Step();
        // Pressed first, while the page is still there, because the second button leads away from
        // it.
        PressOn(c.page, "mGames");
        PressOn(c.page, c.button);
        h.Step();
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, c.scene) << c.page << "." << c.button;
    }
    engine::platform::SetUrlOpener({});
    // One link for each of the three cases, so both pages open the same one.
    EXPECT_EQ(opened, std::vector<std::string>(3, game::kMoreGamesLink));
}

}  // namespace
