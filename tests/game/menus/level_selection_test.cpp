// The mission selection page on its real scene: which missions are playable, which one is
// previewed, what a press on play does, the mission-to-scene mapping, and the guards against stored
// values the game never writes.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/menus/level_selection.h"
#include "game/menus/loading.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

// The tests store progress values, open the mission selection scene and read back what the page
// shows and what a press on play does. On opening, the page turns the stored selection and unlock
// count into a previewed mission, a sprite and a lock for each button. Play then stores the chosen
// mission, names the theme scene to load and goes to the loading page. Missions count from 1 in
// the stored values and titles, while the page's lists and its display call count from 0.
constexpr const char* kLocked = "sprites/level_locked.png";
constexpr const char* kOpen = "sprites/level_open.png";
// Only the highest unlocked mission has this sprite; the unlocked ones before it have the open
// one.
constexpr const char* kHighest = "sprites/level_current.png";

// One harness lasts for a whole test, so stored values carry over from one opening of the page to
// the next.
class SelectionPage : public ::testing::Test {
protected:
    SelectionPage() : h_(test::HarnessOptions{.registerTypes = game::RegisterGameTypes}) {}

    // Loads the scene anew and replaces the page pointer, so a reference from an earlier call must
    // not be used afterwards. Stored values have to be set before this call, because the page
    // reads them as it opens.
    game::LevelSelection& Open() {
        EXPECT_TRUE(h_.LoadScene("LevelSelection")) << h_.lastError();
        h_.Step(1);
        page_ = h_.world().FindObjectOfType<game::LevelSelection>();
        EXPECT_NE(page_, nullptr);
        return *page_;
    }
    std::string Sprite(int mission) {
        return page_->LevelButtons[static_cast<size_t>(mission - 1)]->sprite.path;
    }
    bool LockShown(int mission) { return page_->locks[static_cast<size_t>(mission - 1)]->activeSelf(); }
    std::string Title() { return page_->levelInfoText->text; }

    test::Harness h_;
    game::LevelSelection* page_ = nullptr;
};

TEST_F(SelectionPage, AFirstRunUnlocksMissionOneAndPreviewsIt) {
    Open();
    EXPECT_EQ(h_.prefs().GetInt("LevelsUnlocked"), 1);
    EXPECT_TRUE(h_.log().Contains("LevelsUnlocked1"));
    EXPECT_TRUE(h_.log().Contains("Unlocked1"));
    // Logged from 0, so this is mission 1.
    EXPECT_TRUE(h_.log().Contains("levelNum0"));
    EXPECT_EQ(Title(), "MISSION 1");
    EXPECT_EQ(Sprite(1), kHighest);
    EXPECT_FALSE(LockShown(1));
    for (int m = 2; m <= 20; ++m) {
        EXPECT_EQ(Sprite(m), kLocked) << m;
        EXPECT_TRUE(LockShown(m)) << m;
    }
    EXPECT_EQ(page_->levelTexts[19]->text, "20");
}

TEST_F(SelectionPage, AfterMissionThreeTheNextIsPreviewedAndPlayableButAFailedOneIsNot) {
    h_.prefs().SetInt("SelectedLevel", 3);
    h_.prefs().SetInt("LevelsUnlocked", 4);
    game::LevelSelection& page = Open();
    EXPECT_EQ(Title(), "MISSION 4");
    EXPECT_EQ(Sprite(3), kOpen);
    EXPECT_EQ(Sprite(4), kHighest);
    EXPECT_EQ(Sprite(5), kLocked);
    // The argument does not choose the mission: with 0 passed, the previewed mission 4 is the one
    // that loads.
    page.LoadLevel(0);
    EXPECT_TRUE(h_.log().Contains("loading level 4"));
    EXPECT_EQ(h_.prefs().GetInt("SelectedLevel"), 4);
    EXPECT_EQ(game::Loading::LevelToLoad, "Theme1");
    // The scene changes on the next step and not within the call.
    h_.Step(1);
    EXPECT_EQ(h_.world().ActiveScene().name, "Loading");

    // Failing mission 3 leaves "LevelsUnlocked" at 3: mission 4 is previewed, play does nothing.
    h_.prefs().SetInt("SelectedLevel", 3);
    h_.prefs().SetInt("LevelsUnlocked", 3);
    // This static value still holds the theme from the first press, so it is set to something else
    // to show that a refused press leaves it alone.
    game::Loading::LevelToLoad = "Menu";
    Open().LoadLevel(0);
    h_.Step(1);
    EXPECT_EQ(h_.prefs().GetInt("SelectedLevel"), 3);
    EXPECT_EQ(game::Loading::LevelToLoad, "Menu");
    EXPECT_EQ(h_.world().ActiveScene().name, "LevelSelection");
}

TEST_F(SelectionPage, EachMissionLoadsItsThemeThroughTheLoadingPage) {
    // One more than the 20 missions, the value for a game that has been won, so that no case is
    // stopped by a lock.
    h_.prefs().SetInt("LevelsUnlocked", 21);
    // Missions 1 and 7 share a scene, so the scene name alone does not tell which mission is
    // played; the stored selection has to be right too.
    const std::pair<int, const char*> cases[] = {
        {1, "Theme1"}, {5, "Theme2"}, {6, "Theme3"}, {7, "Theme1"}, {20, "Theme2"}};
    for (const auto& [mission, scene] : cases) {
        game::LevelSelection& page = Open();
        // The display call counts from 0: mission 20 is passed as 19.
        page.DisplayLevel(mission - 1);
        page.LoadLevel(0);
        EXPECT_EQ(game::Loading::LevelToLoad, scene) << mission;
        EXPECT_EQ(h_.prefs().GetInt("SelectedLevel"), mission);
        h_.Step(1);
        EXPECT_EQ(h_.world().ActiveScene().name, "Loading") << mission;
    }
}

// Stored values outside what the game writes: the page previews and unlocks what makes sense.
struct StoredCase {
    const char* what;
    int selected, unlocked;
    const char* title;
    // Can reach 21 although there are only 20 missions.
    int playable;  // missions shown unlocked
    bool logged;   // one line names the key and the value
};
// The test library finds this by its name and uses it to print a case as its label.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.what;
}

// Joins the page fixture with the parameter interface, so the cases share its helpers and each one
// runs on a fresh harness.
class StoredValues : public SelectionPage, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, AreReadAsTheNearestValidOnes) {
    const StoredCase& c = GetParam();
    h_.prefs().SetInt("SelectedLevel", c.selected);
    h_.prefs().SetInt("LevelsUnlocked", c.unlocked);
    Open();
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(page_->LevelsUnlocked, c.playable);
    // With 1 playable, missions 2 to 20 show a lock; with 21, none does.
    for (int m = 1; m <= 20; ++m) EXPECT_EQ(LockShown(m), m > c.playable) << m;
    // A bad value gives exactly one log line, and values the game writes itself give none.
    EXPECT_EQ(h_.log().CountContaining("stored "), c.logged ? 1 : 0);
}

// A selection of 2 previews mission 3, but 20 stays at 20 because the list ends there. A selection
// of 25 or -3 falls back to mission 1 and is not moved to the nearest end, whereas unlock counts
// are limited to 1 and 21: 40 becomes 21 and -5 becomes 1.
INSTANTIATE_TEST_SUITE_P(SelectionPage, StoredValues,
                         ::testing::Values(StoredCase{"all won", 20, 21, "MISSION 20", 21, false},
                                           StoredCase{"selected past the list", 25, 21, "MISSION 1", 21,
                                                      true},
                                           StoredCase{"selected negative", -3, 2, "MISSION 1", 2, true},
                                           StoredCase{"unlocked above 21", 2, 40, "MISSION 3", 21, true},
                                           StoredCase{"unlocked below 1", 0, -5, "MISSION 1", 1, true}));

}  // namespace
