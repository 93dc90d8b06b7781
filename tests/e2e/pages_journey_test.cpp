// End to end: a player's whole way between missions, by presses on the pages' buttons — the first
// scene, the menu, the shop (a purchase, one refused for want of coins, a choice), the selection page
// (a locked mission refuses, an unlocked one launches), the loading page, the mission with the chosen
// weapon in hand, and home to the menu through the pause panel.
#include <gtest/gtest.h>

#include <regex>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

constexpr int kCoins = 700;   // enough for the shotgun (600), not for the sniper rifle (1200)
constexpr int kUnlocked = 4;  // missions 1 to 4 can be played

TEST(PagesJourney, FromTheFirstSceneThroughShopSelectionAndLoadingIntoAMissionAndHome) {
    ScratchDir dir;
    const auto prefs = dir / "journey.sqlite";
    {
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("TotalMoney", kCoins);
        store->SetInt("LevelsUnlocked", kUnlocked);
    }
    const auto script = dir.Write("journey.json", R"([
        {"at": 3.5, "press": "MenuCanvas/PlayButton"},
        {"at": 4.0, "press": "ShopCanvas/NextButton"},
        {"at": 4.2, "print": "ShopCanvas/ActionButton/Label/Text.text"},
        {"at": 4.4, "press": "ShopCanvas/ActionButton"},
        {"at": 4.6, "print": "ShopCanvas/ActionButton/Label/Text.text"},
        {"at": 4.6, "print": "ShopCanvas/Coins/Money/Text.text"},
        {"at": 4.8, "press": "ShopCanvas/NextButton"},
        {"at": 5.0, "press": "ShopCanvas/ActionButton"},
        {"at": 5.2, "print": "ShopCanvas/ActionButton/Label/Text.text"},
        {"at": 5.2, "print": "ShopCanvas/Coins/Money/Text.text"},
        {"at": 5.4, "press": "ShopCanvas/PrevButton"},
        {"at": 5.6, "press": "ShopCanvas/PrevButton"},
        {"at": 5.8, "press": "ShopCanvas/ActionButton"},
        {"at": 6.0, "print": "ShopCanvas/ActionButton/Label/Text.text"},
        {"at": 6.2, "press": "ShopCanvas/NextButton"},
        {"at": 6.4, "press": "ShopCanvas/ActionButton"},
        {"at": 6.6, "print": "ShopCanvas/ActionButton/Label/Text.text"},
        {"at": 6.8, "press": "ShopCanvas/ContinueButton"},
        {"at": 8.0, "press": "SelectionCanvas/Missions/Mission5"},
        {"at": 8.2, "press": "SelectionCanvas/Preview/PlayButton"},
        {"at": 8.6, "print": "SelectionCanvas/Preview/Title/Text.text"},
        {"at": 8.8, "press": "SelectionCanvas/Missions/Mission4"},
        {"at": 9.0, "press": "SelectionCanvas/Preview/PlayButton"},
        {"at": 14.0, "print": "PlayerWeapons.weaponOrder"},
        {"at": 14.0, "print": "GameManager.SelectedLevel"},
        {"at": 14.5, "press": "MissionCanvas/HUD/PauseButton"},
        {"at": 15.0, "press": "MissionCanvas/PausePanel/Home"},
        {"at": 16.0, "print": "Menu.StoryTextMessge"}])");
    const auto run =
        RunGame({"--headless", "--prefs", prefs.string(), "--script", script.string(), "--seconds", "16.5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The shop: the shotgun is bought with enough coins and carried; the sniper rifle is refused.
    EXPECT_TRUE(run.Logged("ShopCanvas/ActionButton/Label/Text.text = Buy")) << run.output;
    EXPECT_TRUE(run.Logged("Buy1700")) << run.output;
    EXPECT_TRUE(run.Logged("Buy2")) << run.output;
    EXPECT_TRUE(run.Logged("Buy1100")) << "the refused attempt still logs the balance\n" << run.output;
    EXPECT_EQ(run.CountLogged("Buy2"), 1) << "only one purchase";
    EXPECT_TRUE(run.Logged("ShopCanvas/Coins/Money/Text.text = 100")) << run.output;
    EXPECT_EQ(run.CountLogged("ShopCanvas/ActionButton/Label/Text.text = Selected"), 3)
        << "after the purchase, choosing the rifle and choosing the shotgun again\n"
        << run.output;

    // The selection page: mission 5 is locked and nothing launches; mission 4 goes through loading.
    EXPECT_TRUE(run.Logged("loading level 5")) << run.output;
    EXPECT_TRUE(run.Logged("SelectionCanvas/Preview/Title/Text.text = MISSION 5")) << "still on the page";
    EXPECT_TRUE(run.Logged("loading level 4")) << run.output;
    EXPECT_EQ(run.CountLogged("Scene \"Loading\" loaded"), 1) << run.output;

    // The loading page shows real progress on the way: at least one figure strictly between 0 and 100.
    const std::regex figure(R"(loading Theme1 (\d+)%)");
    int between = 0;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), figure), end; it != end; ++it) {
        const int percent = std::stoi((*it)[1]);
        between += percent > 0 && percent < 100;
    }
    EXPECT_GT(between, 0) << run.output;

    // Mission 4 plays in its theme, with the shotgun in the primary slot.
    EXPECT_TRUE(run.Logged("Scene \"Theme1\" loaded")) << run.output;
    EXPECT_TRUE(run.Logged("GameManager.SelectedLevel = 4")) << run.output;
    const std::string slots = run.output.substr(run.output.find("PlayerWeapons.weaponOrder = "));
    const std::string primarySlot = slots.substr(0, slots.find('\n'));
    EXPECT_NE(
        primarySlot.find(R"("CameraRig/MainCamera/WeaponPivot/Weapons/Unarmed","CameraRig/MainCamera/WeaponPivot/Weapons/Shotgun")"),
        std::string::npos)
        << primarySlot;

    // Home from the pause panel: the menu again, and time running.
    EXPECT_EQ(run.CountLogged("Scene \"Menu\" loaded"), 2) << run.output;
    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_EQ(store->GetInt("TotalMoney"), kCoins - 600);
    EXPECT_EQ(store->GetString("PWepStatus2"), "Unlocked");
    EXPECT_EQ(store->GetString("PWepStatus3"), "");
    EXPECT_EQ(store->GetInt("SelWeapon1"), 2);
    EXPECT_EQ(store->GetInt("SelectedLevel"), 4);
}

}  // namespace
