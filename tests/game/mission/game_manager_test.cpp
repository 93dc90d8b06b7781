// The mission manager: setting up the chosen mission, the kill target and the win, the death path
// and its one continue, pausing, the HUD's weapon slot and the grenade count — run on a small
// mission scene through the headless engine, with time advanced frame by frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "game/common/mission_table.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/game/player/player_probe.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using game::GameManager;
using test::MissionOptions;
using test::MissionRun;

constexpr const char* kCompleteLoaded = "Scene \"LevelComplete\" loaded";
constexpr const char* kFailedLoaded = "Scene \"LevelFailed\" loaded";

// Position of the first log line equal to `message`, or -1.
int LineOf(const engine::LogCapture& log, const std::string& message) {
    const auto lines = log.Messages();
    const auto it = std::find(lines.begin(), lines.end(), message);
    // A missing line gives -1, which is smaller than any real index. A check that one line comes
    // before another therefore also has to prove that the earlier line exists, or it would pass
    // when that line was not logged at all.
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

// ---------------------------------------------------------------------------------------------
// Creation

TEST(MissionSetUp, PlaysTheStoredMissionAtItsStartPoint) {
    MissionRun run;
    ASSERT_TRUE(run.Load(3));
    GameManager& gm = run.gm();

    // Music keeps playing and the start sound is heard, announced before the mission number.
    const int music = LineOf(run.log(), "stop music play music");
    ASSERT_GE(music, 0);
    // If the mission line were missing, LineOf would give -1 and this comparison would fail, so it
    // needs no separate existence check as the music line does.
    EXPECT_LT(music, LineOf(run.log(), "SelLevl3"));
    EXPECT_EQ(game::AudioManager::instance->lastSound, 6);
    EXPECT_FALSE(game::AudioManager::instance->musicMuted);

    EXPECT_EQ(gm.SelectedLevel, 3);
    // Checking all twenty level objects, not just L3, also catches a level left switched on beside
    // the chosen one.
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(run.Shown("Levels/L" + std::to_string(n)), n == 3) << n;
    EXPECT_TRUE(run.Obj("Player").activeInHierarchy());
    const engine::Transform* start = run.Obj("Starts/S3").transform();
    EXPECT_EQ(run.Obj("Player").transform()->position(), start->position());
    EXPECT_NEAR(run.Obj("Player").transform()->eulerAngles().y, 90.0f, 1e-3f);

    // Mission 3 is the third entry of the campaign table {1, 2, 4, ...}, so the target is 4 and
    // the HUD starts at "0/4".
    EXPECT_EQ(gm.levelTarget, 4);
    EXPECT_EQ(run.TextAt("Canvas/HUD/Target").text, "0/4");
    for (const char* hidden :
         {"Canvas/HUD/Refill", "Canvas/HUD/CellOn", "Canvas/HUD/CellTake", "Canvas/Fade"})
        EXPECT_FALSE(run.Shown(hidden)) << hidden;
    EXPECT_FALSE(run.Shown("Canvas/Help1"));  // the tutorial belongs to mission 1
    EXPECT_EQ(gm.hudWeaponSlot(), 1);
    EXPECT_EQ(gm.HeadShots(), 0);

    // The player woke after the manager and reported its hit points with the class defaults.
    EXPECT_EQ(run.TextAt("Canvas/HUD/Health").text, "100/200");
    // The bar holds the fraction of the maximum: 100 / 200 = 0.5.
    EXPECT_FLOAT_EQ(run.ImageAt("Canvas/HUD/HealthBar").fillAmount, 0.5f);

    // The grenade count follows 0.1 s later, once the inventory is up.
    EXPECT_EQ(run.TextAt("Canvas/HUD/Grenades").text, "");
    // 0.15 s passes the 0.1 s delay with a margin for the frame steps; the empty text just above
    // shows that the count was not written earlier.
    run.h().Simulate(0.15f);
    EXPECT_EQ(run.TextAt("Canvas/HUD/Grenades").text, "3");
    EXPECT_EQ(run.ErrorCount(), 0);
}

// The sound part of the set-up is skipped when the scene has no audio manager, but the set-up
// itself has to go on, which the mission line in the log proves.
TEST(MissionSetUp, WithoutAMusicManagerThereIsNoStartSound) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2, {.withAudio = false}));
    EXPECT_FALSE(run.log().Contains("stop music play music"));
    EXPECT_TRUE(run.log().Contains("SelLevl2"));
}

TEST(MissionSetUp, TutorialStartsOnARealPlayOfMissionOne) {
    struct Case {
        int stored;
        bool testLevel;
        int designerLevel;
        bool tutorial;
    };
    for (const Case c : {Case{1, false, 0, true}, Case{4, true, 1, true}, Case{7, true, 1, false},
                         Case{2, false, 0, false}}) {
        MissionRun run;
        ASSERT_TRUE(run.Load(c.stored, {.testLevel = c.testLevel, .designerLevel = c.designerLevel}));
        EXPECT_EQ(run.Shown("Canvas/Help1"), c.tutorial) << "stored " << c.stored;
        // The weapon switch icon is hidden while the tutorial runs and comes back when
        // hideShootHelp is called, so at the start of a mission it is shown exactly when Help1 is
        // not.
        EXPECT_EQ(run.Shown("Canvas/HUD/SwitchIcon"), !c.tutorial) << "stored " << c.stored;
    }
}

TEST(MissionSetUp, AFreshStorePlaysMissionOneWithoutAnError) {
    MissionRun run;
    // An absent key is a normal first start and quietly means mission 1. A number that is stored
    // but out of range is a different case and logs an error, as the next test shows.
    ASSERT_TRUE(run.Load(MissionRun::kNothingStored));
    EXPECT_EQ(run.ErrorCount(), 0);
    EXPECT_TRUE(run.log().Contains("SelLevl1"));
    EXPECT_EQ(run.gm().SelectedLevel, 1);
    EXPECT_FALSE(run.h().prefs().HasKey("SelectedLevel")) << "a reader writes nothing";
}

// A stored number with no level object in the scene used to index past the lists.
TEST(MissionSetUp, StoredMissionOutsideTheSceneLogsOnceAndPlaysMissionOne) {
    // The three values cover zero, a negative number and one past the end of the fixture's twenty
    // levels. Mission 25 is out of range just for this scene: another test plays it in a scene
    // built with 25 levels.
    for (const int stored : {0, -3, 25}) {
        MissionRun run;
        ASSERT_TRUE(run.Load(stored));
        EXPECT_EQ(run.ErrorCount(), 1) << stored;
        EXPECT_EQ(run.log().CountContaining("\"SelectedLevel\" " + std::to_string(stored) +
                                            " is not a mission of this scene (1 to 20); playing mission 1"),
                  1)
            << stored;
        EXPECT_TRUE(run.log().Contains("SelLevl1")) << stored;
        EXPECT_EQ(run.gm().SelectedLevel, 1);
        // The fallback has to reach every part of the set-up. Target, level object, start point
        // and tutorial must all belong to mission 1, not to the stored number.
        EXPECT_EQ(run.gm().levelTarget, 1);
        EXPECT_TRUE(run.Shown("Levels/L1"));
        EXPECT_EQ(run.Obj("Player").transform()->position(), run.Obj("Starts/S1").transform()->position());
        EXPECT_TRUE(run.Shown("Canvas/Help1"));
        // Stored values are never rewritten by a reader.
        EXPECT_EQ(run.h().prefs().GetInt("SelectedLevel"), stored);
    }
}

// A store edited by hand must not open a mission the player has not reached; `--mission` may.
TEST(MissionSetUp, AStoredMissionPlaysOnlyOnceUnlockedUnlessTheCommandLineAsksForIt) {
    struct Case {
        int stored, unlocked;
        bool fromCommandLine;
        int played;
    };
    // Equal to the unlocked count still plays (3 of 3), one above it falls back to mission 1 (3 of
    // 2). A count of 0 is treated as 1, so stored 1 plays and stored 2 is refused. With the
    // command line flag the count is not consulted: 5 plays with 1 unlocked.
    for (const Case c :
         {Case{3, 3, false, 3}, Case{3, 2, false, 1}, Case{2, 0, false, 1}, Case{1, 0, false, 1},
          Case{20, 20, false, 20}, Case{5, 1, true, 5}, Case{20, 0, true, 20}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", unlocked " << c.unlocked
                                        << (c.fromCommandLine ? ", --mission" : ""));
        GameManager::missionFromCommandLine = c.fromCommandLine;
        MissionRun run;
        const bool loaded = run.Load(c.stored, {}, c.unlocked);
        // The flag is static and outlives the run. It is cleared before the ASSERT, because a
        // failed ASSERT leaves the test at once and would carry the flag into later tests.
        GameManager::missionFromCommandLine = false;
        ASSERT_TRUE(loaded);
        EXPECT_EQ(run.gm().SelectedLevel, c.played);
        EXPECT_TRUE(run.Shown("Levels/L" + std::to_string(c.played)));
        // The message reports the count after raising it to at least 1: for stored 2 with 0
        // unlocked it says "LevelsUnlocked" 1.
        const std::string line = "the stored \"SelectedLevel\" " + std::to_string(c.stored) +
                                 " is not unlocked yet (\"LevelsUnlocked\" " +
                                 std::to_string(std::max(1, c.unlocked)) + "); playing mission 1 instead";
        EXPECT_EQ(run.log().CountContaining(line), c.played != c.stored ? 1 : 0);
        // The looser match guards the cases that play as stored, where a refusal with other
        // numbers in it would slip past the exact line above.
        EXPECT_EQ(run.log().CountContaining("not unlocked yet"), c.played != c.stored ? 1 : 0);
        // A locked mission is reported but not as an error, unlike a number that the scene has no
        // level for.
        EXPECT_EQ(run.ErrorCount(), 0);
        EXPECT_EQ(run.h().prefs().GetInt("SelectedLevel"), c.stored) << "a reader writes nothing";
    }
}

TEST(MissionSetUp, KillTargetsFollowTheCampaignTable) {
    MissionRun run;
    // The targets are written out again here so that an accidental edit of the campaign table
    // fails the test. Entry mission - 1 belongs to a mission: mission 5 reads index 4, which is 9.
    const int table[] = {1, 2, 4, 6, 9, 7, 8, 11, 9, 12, 8, 4, 6, 9, 7, 8, 11, 9, 12, 13};
    for (int mission = 1; mission <= 20; ++mission)
        EXPECT_EQ(game::Missions::TargetFor(mission), table[mission - 1]) << mission;
    // Numbers on either side of 1 to 20 get the default target 2 instead of reading outside the
    // table.
    for (const int outside : {0, -1, 21, 25}) EXPECT_EQ(game::Missions::TargetFor(outside), 2) << outside;

    // A designer testing a mission beyond the campaign in a scene long enough for it.
    ASSERT_TRUE(run.Load(1, {.missions = 25, .testLevel = true, .designerLevel = 25}));
    EXPECT_EQ(run.ErrorCount(), 0);
    EXPECT_TRUE(run.log().Contains("SelLevl25"));
    EXPECT_TRUE(run.Shown("Levels/L25"));
    EXPECT_EQ(run.TextAt("Canvas/HUD/Target").text, "0/2");
}

// A required field left empty makes the whole load fail with a message naming the field, and no
// manager instance may remain that other code could pick up half set up.
TEST(MissionSetUp, IncompleteDesignerSetUpIsRefusedAtLoad) {
    MissionRun run;
    EXPECT_FALSE(run.Load(1, {.omitField = "HUD"}));
    EXPECT_NE(run.h().lastError().find("GameManager needs these fields set: HUD"), std::string::npos)
        << run.h().lastError();
    EXPECT_FALSE(GameManager::instance);
}

// ---------------------------------------------------------------------------------------------
// Kills and the win

TEST(MissionWin, BannerFollowsTheDecidingKillAndTheCompletePageFollowsTheBanner) {
    MissionRun run;
    // Mission 1 has a target of 1, so the single kill below decides it. With one mission unlocked
    // it is also the frontier, so winning raises the count to 2.
    ASSERT_TRUE(run.Load(1, {}, 1));
    // Headshot banners are counted apart from kills: two of them leave the kill count alone, and
    // the last mission record below holds 1 kill and 2 headshots.
    run.gm().ShowHeadShot();
    run.gm().ShowHeadShot();
    run.Kill();
    EXPECT_EQ(run.TextAt("Canvas/HUD/Target").text, "1/1");

    // The two steps bracket the banner's delay: nothing at 1.4 s after the kill, shown by 1.55 s.
    // The unlock is written together with the banner, not when the page loads.
    run.h().Simulate(1.4f);
    EXPECT_FALSE(run.Shown("Canvas/Complete"));
    run.h().Simulate(0.15f);
    EXPECT_TRUE(run.Shown("Canvas/Complete"));
    EXPECT_EQ(run.log().Count("UnlockLevel2"), 1);
    EXPECT_EQ(run.h().prefs().GetInt("LevelsUnlocked"), 2);

    run.h().Simulate(1.85f);  // 3.4 s after the kill
    EXPECT_EQ(run.log().Count(kCompleteLoaded), 0);
    // This reaches 3.6 s after the kill, so the page must load between 3.4 s and 3.6 s.
    run.h().Simulate(0.2f);
    EXPECT_EQ(run.log().Count(kCompleteLoaded), 1);

    // The complete page still learns how the mission went.
    EXPECT_FALSE(GameManager::instance);
    EXPECT_EQ(GameManager::lastMission.SelectedLevel, 1);
    EXPECT_EQ(GameManager::lastMission.enemiesKilled, 1);
    EXPECT_EQ(GameManager::lastMission.headShots, 2);
}

TEST(MissionWin, KillsPastTheTargetUnlockOnceAndLoadThePageOnce) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2, {}, 2));
    run.Kill();
    run.h().Step(1);
    // Mission 2 needs two kills, so after the first one no completion may be scheduled yet.
    EXPECT_FALSE(run.gm().IsInvoking("LevelCompleted"));  // 1 of 2
    run.Kill();
    run.h().Step(3);
    // This kill comes while the completion from the second kill is still waiting. Scheduling
    // another one would unlock twice or load the page twice, which the counts of 1 below rule out.
    run.Kill();  // one past the target
    run.h().Simulate(1.6f);
    EXPECT_EQ(run.log().Count("UnlockLevel3"), 1);
    EXPECT_EQ(run.h().prefs().GetInt("LevelsUnlocked"), 3);
    run.h().Simulate(2.1f);
    EXPECT_EQ(run.log().Count(kCompleteLoaded), 1);
    // The kill count itself is not capped at the target: the third kill is recorded although two
    // were enough.
    EXPECT_EQ(GameManager::lastMission.enemiesKilled, 3);
}

TEST(MissionWin, CompletionRaisesTheUnlockedCountOnlyFromTheFrontier) {
    struct Case {
        int mission, unlockedBefore, unlockedAfter;
    };
    // Replaying mission 5 with 9 unlocked must not change the count. Winning the newest mission
    // moves it on by one, 3 to 4, and this holds for the last mission too, where 20 becomes 21.
    for (const Case c : {Case{5, 9, 9}, Case{3, 3, 4}, Case{20, 20, 21}}) {
        MissionRun run;
        ASSERT_TRUE(run.Load(c.mission, {}, c.unlockedBefore));
        run.gm().LevelCompleted();  // as the charged energy cell calls it
        EXPECT_TRUE(run.Shown("Canvas/Complete"));
        EXPECT_EQ(run.h().prefs().GetInt("LevelsUnlocked"), c.unlockedAfter) << "mission " << c.mission;
        EXPECT_EQ(run.log().CountContaining("UnlockLevel"), c.unlockedAfter != c.unlockedBefore ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Death and the continue

TEST(MissionDeath, OneContinueRestoresHalfTheMaximumThenTheNextFallIsFinal) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    // The probe writes the hit points directly, past the player's damage handling, so UpdateHealth
    // has to be called by hand for the HUD to show the new value.
    game::FPSPlayerProbe::hitPoints(run.player()) = 0.0f;
    run.gm().UpdateHealth();
    EXPECT_EQ(run.TextAt("Canvas/HUD/Health").text, "0/200");
    EXPECT_FLOAT_EQ(run.ImageAt("Canvas/HUD/HealthBar").fillAmount, 0.0f);

    engine::Time::SetTimeScale(0.35f);  // bullet time was running
    run.gm().ShowSavePopup();
    EXPECT_TRUE(run.Shown("Canvas/SavePopUp"));
    EXPECT_TRUE(run.Shown("Canvas/Fade"));
    // The offer puts the time scale back to 1, so bullet time does not stay on while the player
    // decides.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(run.gm().continueOffered());

    run.gm().saveAndResume();
    // Half of the maximum of 200 is 100, whatever was left before the fall. The same call
    // refreshes the HUD and closes the popup and the fade.
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.player()), 100.0f);
    EXPECT_EQ(run.TextAt("Canvas/HUD/Health").text, "100/200");
    EXPECT_FLOAT_EQ(run.ImageAt("Canvas/HUD/HealthBar").fillAmount, 0.5f);
    EXPECT_FALSE(run.Shown("Canvas/SavePopUp"));
    EXPECT_FALSE(run.Shown("Canvas/Fade"));
    EXPECT_FALSE(run.gm().PlayerDead);

    game::FPSPlayerProbe::hitPoints(run.player()) = 0.0f;
    // The one continue is used up, so the same call that made the offer before now goes straight
    // to the death path.
    run.gm().ShowSavePopup();
    EXPECT_FALSE(run.Shown("Canvas/SavePopUp"));
    EXPECT_TRUE(run.gm().PlayerDead);
    // Both sides have to agree on the death: the manager's PlayerDead and the player's own state.
    // The single log line shows that the player died once.
    EXPECT_TRUE(game::FPSPlayerProbe::dead(run.player()));
    EXPECT_EQ(run.log().Count("die "), 1);
    run.h().Simulate(1.6f);
    EXPECT_EQ(run.log().Count(kFailedLoaded), 1);
}

TEST(MissionDeath, ContinueGivesHalfOfWhateverTheMaximumIsAndTheHudShowsWholeNumbers) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    // An odd maximum brings out the rounding: half of 151 is 75.5, which the player keeps in full,
    // while the HUD drops the fraction and shows 75.
    run.player().vitals.maximumHitPoints = 151.0f;
    game::FPSPlayerProbe::hitPoints(run.player()) = 0.0f;
    run.gm().ShowSavePopup();
    run.gm().saveAndResume();
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.player()), 75.5f);
    EXPECT_EQ(run.TextAt("Canvas/HUD/Health").text, "75/151");
    // The bar is filled from the same whole number as the text, 75 / 151, not from the exact 75.5
    // / 151.
    EXPECT_FLOAT_EQ(run.ImageAt("Canvas/HUD/HealthBar").fillAmount, 75.0f / 151.0f);
}

TEST(MissionDeath, ASecondFallWhileTheOfferIsOpenIsFinal) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    game::FPSPlayerProbe::hitPoints(run.player()) = 0.0f;
    run.gm().ShowSavePopup();
    run.h().Simulate(1.0f);  // the offer's countdown is running
    run.gm().ShowSavePopup();
    EXPECT_FALSE(run.Shown("Canvas/SavePopUp"));
    EXPECT_FALSE(run.Shown("Canvas/Fade"));
    EXPECT_TRUE(run.gm().PlayerDead);
    // The wait for the failed page counts from the second fall. The first fall is already 2.4 s
    // back at this point, so a wait counted from there would have loaded the page by now.
    run.h().Simulate(1.4f);
    EXPECT_EQ(run.log().Count(kFailedLoaded), 0);
    run.h().Simulate(0.2f);
    EXPECT_EQ(run.log().Count(kFailedLoaded), 1);
}

// ---------------------------------------------------------------------------------------------
// Pausing and leaving

TEST(MissionPause, PausingFreezesPlayHidesTheHudAndLetsGoOfTheStick) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    auto& stick = *run.Obj("Canvas/HUD/Joystick").GetComponent<engine::Joystick>();
    run.gm().ShowHeadShot();  // its banner hides itself after 2 s of play

    stick.horizontal = 0.7f;
    stick.vertical = -0.4f;
    run.gm().PauseGame(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(run.Shown("Canvas/HUD"));
    EXPECT_TRUE(run.Shown("Canvas/Pause"));
    EXPECT_EQ(stick.horizontal, 0.0f);
    EXPECT_EQ(stick.vertical, 0.0f);
    // Three seconds of frames pass with the time scale at 0. The banner's 2 s hide counts play
    // time, so it must not fall due here.
    run.h().Simulate(3.0f);
    EXPECT_TRUE(run.Shown("Canvas/HeadShot"));

    stick.vertical = 1.0f;  // a thumb on the stick while the panel was up
    run.gm().PauseGame(false);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(run.Shown("Canvas/HUD"));
    EXPECT_FALSE(run.Shown("Canvas/Pause"));
    // The stick is cleared on resuming as well as on pausing; otherwise the value set behind the
    // panel would move the player on the first frame of play.
    EXPECT_EQ(stick.vertical, 0.0f);
    // No play time had passed before the pause, so the banner still has its full 2 s to run and
    // needs this long to hide.
    run.h().Simulate(2.1f);
    EXPECT_FALSE(run.Shown("Canvas/HeadShot"));

    // A pause for an in-game action leaves the pause panel alone.
    run.gm().PauseForAction(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(run.Shown("Canvas/HUD"));
    EXPECT_FALSE(run.Shown("Canvas/Pause"));
    run.gm().PauseForAction(false);
    EXPECT_TRUE(run.Shown("Canvas/HUD"));
}

TEST(MissionPause, ReplayRestartsTheSceneAndHomeGoesToTheMenu) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    run.gm().PauseGame(true);
    run.gm().Replay();
    run.h().Step(1);
    // The build's own mission scene, started afresh at normal speed.
    EXPECT_EQ(run.log().Count("Scene \"Theme1\" loaded"), 2);
    EXPECT_EQ(run.log().Count("SelLevl2"), 2);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ASSERT_TRUE(GameManager::instance);
    // The build's scene names its level objects Level2, where the fixture's scene has L2, so this
    // also proves which scene was loaded. The manager is a new object by now, so a reference taken
    // before the replay must not be used again.
    EXPECT_TRUE(run.Shown("Levels/Level2"));

    run.gm().Home();
    run.h().Step(1);
    EXPECT_EQ(run.log().Count("Scene \"Menu\" loaded"), 1);
}

// ---------------------------------------------------------------------------------------------
// The HUD's weapon slot

TEST(MissionWeapons, SwitchButtonWhilePausedOnlyResynchronises) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    ASSERT_EQ(game::InventoryProbe::currentWeapon(run.inventory()), 1);
    run.gm().PauseGame(true);
    // Clearing the log drops the lines of the set-up, so the zero counts below speak for the
    // button press alone.
    run.log().Clear();
    run.gm().ChangeweaponCyclic();
    EXPECT_EQ(game::InventoryProbe::currentWeapon(run.inventory()), 1);
    EXPECT_EQ(run.gm().hudWeaponSlot(), 1);
    EXPECT_EQ(run.log().CountContaining("curwep"), 0);
    EXPECT_EQ(run.log().CountContaining("ChangeWeapon"), 0);

    run.gm().PauseGame(false);
    run.gm().ChangeweaponCyclic();
    EXPECT_TRUE(run.log().Contains("curwep 2"));
    EXPECT_EQ(game::InventoryProbe::currentWeapon(run.inventory()), 2);
    EXPECT_TRUE(run.Shown("Player/Weapons/Pistol"));
    EXPECT_FALSE(run.Shown("Player/Weapons/Rifle"));
}

TEST(MissionWeapons, AutomaticChangeReachesOnlyPrimaryAndSecondary) {
    struct Case {
        int slot;
        bool next;
        int expected;
        const char* before;
        const char* after;
    };
    // Slots 3 and 1 each move to the other of the first two, and slot 2 goes to 1 in either
    // direction, so an automatic change does not end on melee or grenades. The last digit of the
    // log lines is the slot: from 3 to 1 logs Cur13, then Cur21.
    for (const Case c : {Case{3, true, 1, "Cur13", "Cur21"}, Case{1, false, 2, "Cur11", "Cur22"},
                         Case{2, true, 1, "Cur12", "Cur21"}, Case{2, false, 1, "Cur12", "Cur21"}}) {
        MissionRun run;
        ASSERT_TRUE(run.Load(2));
        run.Select(c.slot);
        // Select changes the inventory; DefaultWeapon then brings the HUD slot in line with it, so
        // that Changeweapon starts from the slot in hand.
        run.gm().DefaultWeapon();
        run.gm().Changeweapon(c.next);
        EXPECT_EQ(run.gm().hudWeaponSlot(), c.expected) << "from " << c.slot;
        EXPECT_EQ(game::InventoryProbe::currentWeapon(run.inventory()), c.expected) << "from " << c.slot;
        EXPECT_GE(LineOf(run.log(), c.before), 0) << c.before;
        // The line before the change must exist, checked above, since a missing one would count as
        // -1 and pass as earlier.
        EXPECT_LT(LineOf(run.log(), c.before), LineOf(run.log(), c.after)) << c.after;
    }
}

TEST(MissionWeapons, MeleeHidesTheAmmoFigureAndEachSlotHasItsIcons) {
    MissionRun run;
    ASSERT_TRUE(run.Load(2));
    GameManager& gm = run.gm();
    // Both lists are indexed by slot minus one: slot 3 takes the third entry of each, the knife
    // and its own switch picture.
    gm.wepSprites = {{"ui/rifle.png"}, {"ui/pistol.png"}, {"ui/knife.png"}};
    gm.WepSrpites2 = {{"ui/next_pistol.png"}, {"ui/next_rifle.png"}, {"ui/next_rifle_2.png"}};

    run.Select(3);
    gm.DefaultWeapon();
    EXPECT_FALSE(run.Shown("Canvas/HUD/Ammo"));
    EXPECT_EQ(run.ImageAt("Canvas/HUD/WeaponIcon").sprite.path, "ui/knife.png");
    EXPECT_EQ(run.ImageAt("Canvas/HUD/SwitchIcon").sprite.path, "ui/next_rifle_2.png");

    // The cycle goes from melee back to slot 1 and does not step on to the grenade, which has its
    // own button.
    gm.ChangeweaponCyclic();
    EXPECT_TRUE(run.Shown("Canvas/HUD/Ammo"));
    EXPECT_EQ(run.ImageAt("Canvas/HUD/WeaponIcon").sprite.path, "ui/rifle.png");

    // Empty hands have no icons: one line, and the HUD keeps what it shows.
    run.Select(0);
    gm.DefaultWeapon();
    EXPECT_EQ(run.log().CountContaining("no weapon icons for HUD slot 0"), 1);
    EXPECT_EQ(run.ImageAt("Canvas/HUD/WeaponIcon").sprite.path, "ui/rifle.png");
}

TEST(MissionWeapons, GrenadeButtonTakesTheGrenadeAsAnOffhandThrow) {
    MissionRun run;
    ASSERT_TRUE(run.Load(3));
    run.gm().GranadeWeapon();
    EXPECT_EQ(run.gm().hudWeaponSlot(), 4);
    EXPECT_EQ(game::InventoryProbe::currentWeapon(run.inventory()), 4);
    EXPECT_TRUE(run.Shown("Player/Weapons/Grenade"));
}

// ---------------------------------------------------------------------------------------------
// Grenades and notices

TEST(MissionGrenades, AddGrenadesAlwaysLeavesThreeAndResumes) {
    // The count is set to three, not raised by three: 0 and 1 go up to 3, and 7 comes down to it.
    for (const int before : {0, 1, 7}) {
        MissionRun run;
        ASSERT_TRUE(run.Load(3));
        game::WeaponProbe::magazine(run.Weapon("Grenade")).ammo = before;
        run.gm().ShowWatchVideoForGrenade();
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_TRUE(run.Shown("Canvas/GrenadeOffer"));
        run.gm().AddGrenades();
        EXPECT_EQ(game::WeaponProbe::magazine(run.Weapon("Grenade")).ammo, 3) << before;
        EXPECT_EQ(run.TextAt("Canvas/HUD/Grenades").text, "3");
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_FALSE(run.Shown("Canvas/GrenadeOffer"));
    }
}

TEST(MissionGrenades, GrenadeNoticeRequestedAgainIsNotRestarted) {
    MissionRun run;
    ASSERT_TRUE(run.Load(1));
    run.gm().ShowGrenedeHelpTxt();
    run.h().Simulate(1.0f);
    run.gm().ShowGrenedeHelpTxt();
    // This is 2.1 s after the first request but just 1.1 s after the second. A notice restarted by
    // the second request would still be on screen.
    run.h().Simulate(1.1f);
    EXPECT_FALSE(run.Shown("Canvas/GrenadeHelp"));
    // The ignored request left no hide behind to cut the next notice short.
    run.gm().ShowGrenedeHelpTxt();
    // A hide left behind by the ignored request would fall due 3.0 s after the first one, 0.9 s
    // into this notice, so looking after a full second would catch it.
    run.h().Simulate(1.0f);
    EXPECT_TRUE(run.Shown("Canvas/GrenadeHelp"));
}

// ---------------------------------------------------------------------------------------------
// The build's scenes

TEST(MissionContent, EveryBuildSceneLoadsAndEachThemeSetsUpItsMission) {
    // As in the game: the cell missions' opening hint rises by a tween (the module outlives the run).
    engine::TweenModule tweens;
    MissionRun run;
    run.h().engine().AddModule(&tweens);
    run.h().prefs().SetInt("SelectedLevel", 1);
    // All missions are unlocked, or the later ones below would fall back to mission 1 with a
    // notice.
    run.h().prefs().SetInt("LevelsUnlocked", 20);
    for (const char* scene : {"Start", "Menu", "WeaponSelection", "LevelSelection", "Loading", "Theme1",
                              "Theme2", "Theme3", "LevelComplete", "LevelFailed"})
        EXPECT_TRUE(run.h().LoadScene(scene)) << scene << ": " << run.h().lastError();

    for (const int mission : {1, 5, 9, 20}) {
        run.h().prefs().SetInt("SelectedLevel", mission);
        // The themes repeat in threes: mission 5 gives 4 % 3 + 1 = 2, mission 9 gives 3 and
        // mission 20 gives 2.
        const std::string theme = "Theme" + std::to_string((mission - 1) % 3 + 1);
        ASSERT_TRUE(run.h().LoadScene(theme)) << run.h().lastError();
        run.h().Simulate(0.2f);
        EXPECT_TRUE(run.Shown("Levels/Level" + std::to_string(mission))) << theme;
        EXPECT_EQ(run.TextAt("MissionCanvas/HUD/TargetText").text,
                  "0/" + std::to_string(game::Missions::TargetFor(mission)));
        EXPECT_EQ(run.TextAt("MissionCanvas/HUD/GrenadeCount").text, "3");
        EXPECT_EQ(game::InventoryProbe::currentWeapon(run.inventory()), 1);
    }
    // The music manager of the first scene carried through every load.
    EXPECT_TRUE(game::AudioManager::instance);
    // Three theme scenes in the first loop and four missions in the second each start the music
    // line once: 3 + 4 = 7.
    EXPECT_EQ(run.log().Count("stop music play music"), 7);
    EXPECT_EQ(run.ErrorCount(), 0);
}

}  // namespace
