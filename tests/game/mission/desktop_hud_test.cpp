// The two HUDs of a mission on the build's mission HUD and Player prefab: the switch between the
// touch and desktop HUDs by the kind of the last input, one panel on top at a time, the desktop's
// keys for what the round buttons do, the tutorial's desktop steps and the weapon in hand on the
// HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/mission/damage_indicator.h"
#include "game/mission/hud_switch.h"
#include "game/mission/panel_stack.h"
#include "game/shell/exit_page_handler.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::InputDevice;
using test::Floor;
using test::PlayerRun;

// Looks the static instance up on each call, so the capture-free StepUntil lambdas can use it. It
// is dereferenced unchecked, so call it only once a run has loaded.
game::PlayerWeapons& Inventory() {
    return *game::PlayerWeapons::instance;
}

// A key pressed for one frame and let go the next, as the keyboard sends it.
void Key(PlayerRun& run, const char* key) {
    // One call costs two frames, which callers that measure time have to allow for. The steps run
    // even while the time scale is 0, which is how a second P can close the pause panel.
    run.inputSystem().KeyEvent(key, true);
    run.h().Step(1);
    run.inputSystem().KeyEvent(key, false);
    run.h().Step(1);
}

// Asks about the whole hierarchy, so an object also counts as hidden when a parent of it is
// switched off.
bool Shown(PlayerRun& run, const std::string& path) {
    return run.Obj(path).activeInHierarchy();
}

// A missing group gives -1, which matches neither the 0 nor the 1 the tests expect, so a panel
// without a CanvasGroup fails instead of passing as hidden.
float GroupAlpha(PlayerRun& run, const std::string& path) {
    const auto* group = run.Obj(path).GetComponent<engine::CanvasGroup>();
    return group ? group->alpha : -1.0f;
}

// Goes from touch to desktop and back in one run. The touch wording and the grenade figure's place
// are read before any key is sent, so the way back is checked against the real starting values.
TEST(DesktopHud, TheFirstInputOfTheOtherKindSwitchesTheHudAndTheInputPath) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    const char* touchOnly[] = {"MissionCanvas/HUD/Joystick", "MissionCanvas/HUD/FireButton",
                               "MissionCanvas/HUD/GrenadeButton", "MissionCanvas/HUD/SwitchWeaponButton"};
    auto* help1 = run.Obj("MissionCanvas/Help1").GetComponent<engine::Text>();
    const std::string touchWording = help1->text;
    // The grenade figure rides its round button on the touch HUD and moves clear of the weapon on
    // the desktop one.
    auto* grenadeCount = run.Obj("MissionCanvas/HUD/GrenadeCount").GetComponent<engine::RectTransform>();
    const engine::Vector2 touchPlace = grenadeCount->anchoredPosition();

    // A headless run plays as a phone until a key says otherwise.
    for (const char* path : touchOnly) EXPECT_TRUE(Shown(run, path)) << path;
    EXPECT_TRUE(run.input().mobileControls);

    // W is held down, not tapped with Key, because moveY is read while the key has to be still
    // down.
    run.inputSystem().KeyEvent("W", true);
    run.h().Step(2);
    for (const char* path : touchOnly) EXPECT_FALSE(Shown(run, path)) << path << " on the desktop HUD";
    for (const char* path : {"MissionCanvas/HUD/HealthText", "MissionCanvas/HUD/AmmoText", "Crosshair",
                             "MissionCanvas/HUD/DesktopGrenadeIcon"})
        EXPECT_TRUE(Shown(run, path)) << path << " stays";
    EXPECT_FALSE(run.input().mobileControls);
    EXPECT_EQ(run.input().moveY, 1.0f) << "W walks on the desktop path";
    EXPECT_FALSE(run.input().sprintHold);
    EXPECT_EQ(help1->text, "Move the mouse to look around");
    EXPECT_NE(grenadeCount->anchoredPosition(), touchPlace);
    run.inputSystem().KeyEvent("W", false);

    // The release of W just above and this touch reach the game before the same step, so the HUD
    // has to end up following the finger and not the key.
    run.inputSystem().TouchEvent(0, engine::TouchPhase::Began, 0.7f, 0.5f);
    run.h().Step(1);
    for (const char* path : touchOnly) EXPECT_TRUE(Shown(run, path)) << path << " back for a finger";
    EXPECT_TRUE(run.input().mobileControls);
    EXPECT_EQ(help1->text, touchWording);
    EXPECT_EQ(grenadeCount->anchoredPosition(), touchPlace) << "back on its button";
}

// The panels are opened in an order that differs from their rank: the help comes after the offer
// and still lies under it. A buried panel is told by its group's alpha of 0, not by its object
// being switched off.
TEST(DesktopHud, OnePanelIsOnTopAndTheOthersWaitUnseenUntilItCloses) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::GameManager& gm = run.gm();
    gm.ShowSavePopup();  // the continue offer: play goes on under it
    gm.showShootHelp();  // a freezing help panel
    run.h().Step(1);
    EXPECT_EQ(GroupAlpha(run, "MissionCanvas/SavePopUp"), 1.0f) << "the offer is over the help";
    EXPECT_EQ(GroupAlpha(run, "MissionCanvas/Help3"), 0.0f);
    EXPECT_FALSE(Shown(run, "Crosshair")) << "no crosshair over a panel";
    EXPECT_TRUE(game::PanelStack::PanelUp());

    gm.PauseGame(true);
    run.h().Step(1);
    EXPECT_EQ(GroupAlpha(run, "MissionCanvas/PausePanel"), 1.0f) << "the pause is over the offer";
    EXPECT_EQ(GroupAlpha(run, "MissionCanvas/SavePopUp"), 0.0f);
    // The pointer is kept so that the same button can be asked again once the panels above it have
    // closed.
    auto* buried = run.Obj("MissionCanvas/Help3/OK").GetComponent<engine::Button>();
    EXPECT_FALSE(buried->IsInteractable()) << "a panel below takes no touches";
    EXPECT_TRUE(run.Obj("MissionCanvas/PausePanel/Resume").GetComponent<engine::Button>()->IsInteractable());

    // Closing the pause and then the offer takes away both panels above the help, which must come
    // back without being shown again.
    gm.PauseGame(false);
    gm.saveAndResume();
    run.h().Step(1);
    EXPECT_EQ(GroupAlpha(run, "MissionCanvas/Help3"), 1.0f) << "the help waited under the others";
    EXPECT_TRUE(buried->IsInteractable());
    gm.hideShootHelp();
    run.h().Step(1);
    EXPECT_FALSE(game::PanelStack::PanelUp());
    EXPECT_TRUE(Shown(run, "Crosshair"));
}

// Two kinds of freeze are told apart here. P owns the pause panel's freeze and may lift it, but
// the grenade offer sets its own, which P must neither lift nor cover with the pause panel.
TEST(DesktopHud, PTogglesThePausePanelAndETakesTheGrenadeOffer) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::GameManager& gm = run.gm();
    Key(run, "P");
    EXPECT_TRUE(gm.PausePanel->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Key(run, "P");
    EXPECT_FALSE(gm.PausePanel->activeSelf()) << "P again closes it";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(gm.HUD->activeSelf());

    gm.ShowWatchVideoForGrenade();
    Key(run, "P");
    EXPECT_FALSE(gm.PausePanel->activeSelf()) << "the offer freezes play itself and keeps its freeze";
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The first weapon in the grenade order is the one E is expected to fill. Its magazine is read
    // after the key, when it should hold 3.
    const game::WeaponBehavior* grenade =
        game::InventoryProbe::grenadeOrder(Inventory())[0]->GetComponent<game::WeaponBehavior>();
    Key(run, "E");
    EXPECT_FALSE(gm.watchVideoForGrenadePopUp->activeSelf());
    EXPECT_EQ(game::WeaponProbe::magazine(grenade).ammo, 3);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// Mission 1 stands for the missions below 3, where G only brings up a hint, and mission 3 for
// those where it pulls the grenade. Each gets a run of its own, so no state carries over.
TEST(DesktopHud, TheGrenadeKeyKeepsTheButtonsRules) {
    for (const int mission : {1, 3}) {
        SCOPED_TRACE(mission);
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        // The mission is stored after the load, so the key's rule has to pick it up while play is
        // already running.
        run.h().prefs().SetInt("SelectedLevel", mission);
        // The inventory takes no grenade in the first 2 s of a level.
        run.h().StepUntil([] {
            // The extra 0.05 s keeps the check clear of the 2 s limit, and waiting for the switch
            // to end keeps the starting weapon's draw from getting in the way of the key.
            return Inventory().TimeSinceLevelLoad() > 2.05f && !game::InventoryProbe::switching(Inventory());
        });
        run.inputSystem().KeyEvent("G", true);
        run.h().Step(1);
        if (mission < 3) {
            EXPECT_FALSE(run.input().grenadeHold);
            EXPECT_TRUE(run.Obj("MissionCanvas/GrenadeHelpText").activeSelf()) << "the hint instead";
        } else {
            // One frame after the press either sign is accepted, the held input or the inventory's
            // pull state. Five frames later only the pull state counts, since that shows the input
            // has arrived.
            EXPECT_TRUE(run.input().grenadeHold || game::InventoryProbe::pullGrenadeState(Inventory()))
                << "the grenade is pulled";
            run.h().Step(5);
            EXPECT_TRUE(game::InventoryProbe::pullGrenadeState(Inventory()))
                << "and reaches the thrown-weapon path";
            // The grenade's icon is appended before the grenade comes into hand, so the HUD has it
            // to show when the weapon changes.
            run.gm().wepSprites.push_back(engine::AssetPath{"sprites/weapon_grenade.png"});
            run.h().StepUntil([] {
                return game::InventoryProbe::currentWeapon(Inventory()) ==
                       game::InventoryProbe::grenadeWeapon(Inventory());
            });
            run.h().Step(1);
            EXPECT_EQ(run.gm().curwepIcon->sprite.path, "sprites/weapon_grenade.png") << "the HUD shows it";
            EXPECT_EQ(run.gm().AmmoText->text, "3") << "with the grenades left, not a magazine";
        }
        run.inputSystem().KeyEvent("G", false);
        run.h().Step(1);
        EXPECT_FALSE(run.input().grenadeHold) << "letting go lets the grenade go";
    }
}

// The key goes down during the look step and is never pressed anew, so the move step must accept a
// key that is held and not wait for a fresh press.
TEST(DesktopHud, AMovementKeyHeldBeforeTheMoveStepShowsAdvancesIt) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::GameManager& gm = run.gm();
    run.inputSystem().MouseMotionEvent({700, 300}, {25, 0});
    run.inputSystem().KeyEvent("W", true);  // walking on from the look step
    run.h().Simulate(1.2f);
    // On its own this would also hold if the move step had not come up yet. The shoot panel 2 s
    // later is what proves that the step was shown and passed.
    EXPECT_FALSE(gm.Help2->activeSelf());
    run.h().Simulate(2.0f);
    EXPECT_TRUE(gm.Help3->activeSelf()) << "the tutorial went on to the shoot step";
    run.inputSystem().KeyEvent("W", false);
}

// Walks the four steps in order. Each closes on its own input and the next comes up after a delay,
// about 1 s after the look step and 2 s after the later ones, so the waits add 0.05 s to be past
// it.
TEST(DesktopHud, TheTutorialStepsAdvanceByTheirDesktopEquivalents) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::GameManager& gm = run.gm();
    ASSERT_TRUE(gm.Help1->activeSelf());
    run.inputSystem().MouseMotionEvent({700, 300}, {25, 0});
    run.h().Step(1);
    EXPECT_FALSE(gm.Help1->activeSelf()) << "looking with the mouse is the look step";
    run.h().Simulate(1.05f);
    ASSERT_TRUE(gm.Help2->activeSelf());
    Key(run, "D");
    EXPECT_FALSE(gm.Help2->activeSelf()) << "a movement key is the move step";
    run.h().Simulate(2.05f);
    ASSERT_TRUE(gm.Help3->activeSelf());
    EXPECT_EQ(gm.Help3->GetComponentInChildren<engine::Text>()->text, "Click the left mouse button to shoot");
    // The shoot step is closed through its OK button, unlike the others, which close on the input
    // they teach.
    run.Obj("MissionCanvas/Help3/OK").GetComponent<engine::Button>()->SimulateClick();
    run.h().Simulate(2.05f);
    ASSERT_TRUE(gm.Help4->activeSelf());
    Key(run, "Q");
    EXPECT_FALSE(gm.Help4->activeSelf()) << "the switch key is the switch step";
    // Help panels can freeze play, so the end of the tutorial must leave the time scale at its
    // normal 1.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The HUD shows the weapon in hand whichever way it came there: its icon, and its figures where it
// has them.
struct InHandCase {
    const char* what;
    // Null presses nothing, so the case checks the weapon the mission starts with.
    const char* key;
    bool icon;
    const char* sprite;
    // Whether the ammunition text is on. It is off for the knife, the axe and empty hands.
    bool figure;
    // A shop choice stored before the mission ("SelWeapon1" = 2 carries the shotgun in slot 1).
    const char* storedKey = nullptr;
    // Read only when storedKey is set.
    int stored = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InHandCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InHandCase& c, std::ostream* os) {
    *os << c.what;
}

// Holds nothing, because the stored choice has to be in the prefs before the run loads and so each
// test builds its own run.
class WeaponInHand : public ::testing::TestWithParam<InHandCase> {};

TEST_P(WeaponInHand, IsWhatTheHudShows) {
    const InHandCase& c = GetParam();
    PlayerRun run;
    if (c.storedKey) run.h().prefs().SetInt(c.storedKey, c.stored);
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::GameManager& gm = run.gm();
    // The list has a rifle, pistol, knife and grenade but no shotgun, revolver or axe. The cases
    // with a stored choice still expect those icons, so picking by slot from this list is not
    // enough: slot 1 would show the rifle for the shotgun.
    gm.wepSprites = {
        engine::AssetPath{"sprites/weapon_rifle.png"}, engine::AssetPath{"sprites/weapon_pistol.png"},
        engine::AssetPath{"sprites/weapon_knife.png"}, engine::AssetPath{"sprites/weapon_grenade.png"}};
    run.h().StepUntil([] {
        return Inventory().TimeSinceLevelLoad() > 2.05f && !game::InventoryProbe::switching(Inventory());
    });
    if (c.key) Key(run, c.key);
    run.h().Simulate(1.0f);
    // The icon's path is compared only when the icon is on, so the sprite given for the holstered
    // case is not looked at.
    EXPECT_EQ(gm.curwepIcon->gameObject()->activeSelf(), c.icon);
    if (c.icon) {
        EXPECT_EQ(gm.curwepIcon->sprite.path, c.sprite);
    }
    EXPECT_EQ(gm.AmmoText->gameObject()->activeSelf(), c.figure);
    if (c.figure) {
        // The expected text is built from the weapon's own magazine, not from fixed figures, so
        // changed weapon data does not break the test. With 30 bullets left and 90 in reserve it
        // would read "30/90".
        const game::WeaponBehavior* w =
            game::InventoryProbe::CurrentWeaponBehaviorComponent(Inventory()).Get();
        ASSERT_TRUE(w);
        EXPECT_EQ(gm.AmmoText->text, std::to_string(game::WeaponProbe::magazine(w).bulletsLeft) + "/" +
                                         std::to_string(game::WeaponProbe::magazine(w).ammo));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DesktopHud, WeaponInHand,
    ::testing::Values(
        InHandCase{"rifle", nullptr, true, "sprites/weapon_rifle.png", true},
        InHandCase{"pistol", "2", true, "sprites/weapon_pistol.png", true},
        InHandCase{"knife", "3", true, "sprites/weapon_knife.png", false},
        InHandCase{"holstered", "H", false, "", false},
        InHandCase{"shotgun in slot 1", nullptr, true, "sprites/weapon_shotgun.png", true, "SelWeapon1", 2},
        InHandCase{"revolver in slot 2", "2", true, "sprites/weapon_revolver.png", true, "SelWeapon2", 2},
        InHandCase{"axe in slot 3", "3", true, "sprites/weapon_axe.png", false, "SelWeapon3", 3}));

}  // namespace

namespace {

// The exit dialog over a mission holds its world: no behaviour runs a frame, no game time passes,
// no physics, no delayed call, and closing the dialog resumes play exactly where it was.
TEST(DesktopHud, TheExitDialogHoldsTheMissionStillUntilItCloses) {
    // The exit page is added to the scene so that its handler exists in the mission. Time, frame
    // and position are read after the step that opens the dialog, so whatever that step does is
    // not counted against the hold.
    PlayerRun run;
    test::PlayerScene scene{.geometry = {Floor()}};
    scene.geometry.push_back({{"prefab", "ui/ExitPage"}, {"name", "ExitPage"}});
    ASSERT_TRUE(run.Load(scene));
    game::GameManager& gm = run.gm();
    gm.ShowHeadShot();  // its banner goes 2 s later
    run.h().Simulate(0.5f);
    run.inputSystem().KeyEvent("W", true);  // walking on
    run.h().Simulate(0.3f);

    run.inputSystem().BackKeyEvent();
    run.h().Step(1);
    ASSERT_TRUE(game::ExitPageHandler::Instance->IsExitPageOpened);
    const double time = engine::Time::timeAsDouble();
    const int64_t frame = engine::Time::frameCount();
    const engine::Vector3 at = run.Position();
    Key(run, "P");
    // With the two frames of Key this makes 302 engine steps, during which the world's own clock
    // and frame count must not move at all.
    run.h().Step(300);
    EXPECT_EQ(engine::Time::timeAsDouble(), time) << "no game time passes";
    EXPECT_EQ(engine::Time::frameCount(), frame) << "no frame of the world's own";
    EXPECT_EQ(run.Position(), at) << "the body stands where it was";
    EXPECT_TRUE(gm.headShotAnimObj->activeSelf()) << "the delayed hide waits";
    EXPECT_FALSE(gm.PausePanel->activeSelf()) << "only the dialog takes input";

    run.inputSystem().BackKeyEvent();
    run.h().Step(1);
    EXPECT_FALSE(game::ExitPageHandler::Instance->IsExitPageOpened);
    run.h().Step(3);
    // W was never let go, so the walk has to resume from the held key without a new press.
    EXPECT_GT(engine::Math::Distance(run.Position(), at), 0.01f) << "the walk goes on";
    run.h().Simulate(0.9f);
    EXPECT_TRUE(gm.headShotAnimObj->activeSelf()) << "the banner had more than a second left";
    // The banner has had 0.5 + 0.3 + 0.9 = 1.7 s of game time and a few single frames, so it is
    // still up. Another 0.3 s takes it past its 2 s. Had the dialog's 302 steps counted, it would
    // have gone earlier.
    run.h().Simulate(0.3f);
    EXPECT_FALSE(gm.headShotAnimObj->activeSelf());
}

}  // namespace

namespace {

// A hit from an attacker shows a red arc at the view's edge on the attacker's side, and it fades.
TEST(DesktopHud, AHitShowsAnArcTowardsTheAttackerThatFades) {
    // Hits the player from four sides in turn, checking the computed bearing and the arc drawn for
    // each, then lets the last arc fade and ends with a hit that has no attacker.
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    const engine::Transform* eye = engine::Camera::main()->transform();
    auto* indicator = run.Obj("MissionCanvas").GetComponent<game::DamageIndicator>();
    ASSERT_TRUE(indicator);
    engine::GameObject& arc = run.Obj("MissionCanvas/DamageArc");
    EXPECT_FALSE(arc.activeSelf()) << "nothing before a hit";

    struct Case {
        const char* where;
        float right, ahead;  // the attacker's offset from the eye
        // In degrees from straight ahead, positive to the right and negative to the left.
        float bearing;
        engine::Vector2 onScreen;  // where the arc sits, as a direction from the centre
    };
    const Case cases[] = {{"ahead", 0, 10, 0, {0, 1}},
                          {"right", 10, 0, 90, {1, 0}},
                          {"behind", 0, -10, 180, {0, -1}},
                          {"left", -10, 0, -90, {-1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::GameObject* attacker = engine::GameObject::Create("Attacker");
        // Placed along the eye's current axes, because earlier hits have kicked the view and fixed
        // world positions would no longer be ahead or to the right.
        attacker->transform()->SetPosition(eye->position() + eye->right() * c.right +
                                           eye->forward() * c.ahead);
        const float bearing = game::DamageIndicator::Bearing(eye->position(), eye->forward(), eye->right(),
                                                             attacker->transform()->position());
        // The remainder brings the difference into -180 to 180, so -180 and 180 count as the same
        // bearing: their difference of -360 becomes 0.
        EXPECT_NEAR(std::remainder(bearing - c.bearing, 360.0f), 0.0f, 0.5f);
        run.player().ApplyDamage(1.0f, attacker->transform(), false);
        run.h().Step(1);
        ASSERT_TRUE(arc.activeSelf());
        // The hit kicks the view by a few degrees, and the arc follows the view.
        const engine::Vector3 p = arc.transform()->localPosition();
        constexpr float kKickSlack = 12.0f;
        // x goes first, so the angle runs clockwise from the top of the screen as the bearing
        // does: (0, 1) gives 0 and (1, 0) gives 90.
        const float shownAt = engine::Math::Rad2Deg * std::atan2(p.x, p.y);
        const float expectedAt = engine::Math::Rad2Deg * std::atan2(c.onScreen.x, c.onScreen.y);
        EXPECT_NEAR(std::remainder(shownAt - expectedAt, 360.0f), 0.0f, kKickSlack);
        EXPECT_NEAR(std::hypot(p.x, p.y), indicator->radius, 1.0f) << "at the edge of the view";
        EXPECT_GT(indicator->shownAlpha(), 0.5f);
        engine::Destroy(attacker);
    }
    // Half the fade time must leave about half the starting alpha, so the fade is linear. The
    // further 0.6 brings it to 1.1 fade times, safely past the end.
    run.h().Simulate(indicator->fadeSeconds * 0.5f);
    EXPECT_NEAR(indicator->shownAlpha(), indicator->startAlpha * 0.5f, 0.05f) << "fading";
    run.h().Simulate(indicator->fadeSeconds * 0.6f);
    EXPECT_FALSE(arc.activeSelf()) << "gone once faded";

    // Sent once the arc is off, so an arc raised by this hit would be seen.
    run.player().ApplyDamage(1.0f, nullptr, false);
    run.h().Step(1);
    EXPECT_FALSE(arc.activeSelf()) << "a hit from nowhere (a fall) points nowhere";
}

// The tutorial's help panels in both wordings: the title's lines stay inside its own box, and the
// box stays clear of the panel's OK button (the desktop's longer switch text once ran under it).
TEST(DesktopHud, TheHelpTitlesFitAboveTheirOkButtonInBothWordings) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Both panels are opened directly, which saves walking through the tutorial to measure them.
    run.gm().showShootHelp();
    run.gm().showSwitchHelp();
    // An ASSERT that fails in here leaves only this lambda, so the other wording is still checked.
    auto check = [&](const char* wording) {
        for (const std::string panel : {"MissionCanvas/Help3", "MissionCanvas/Help4"}) {
            engine::GameObject& title = run.Obj(panel + "/Title");
            const auto* text = title.GetComponent<engine::Text>();
            const auto* box = title.GetComponent<engine::RectTransform>();
            ASSERT_TRUE(text && box) << panel;
            const engine::UiRect rect = box->rect();
            const engine::UiRect ink = text->Layout().bounds;
            EXPECT_GE(ink.y, rect.y - 1.0f) << panel << " (" << wording << "): \"" << text->text << "\"";
            EXPECT_LE(ink.yMax(), rect.yMax() + 1.0f)
                << panel << " (" << wording << "): \"" << text->text << "\"";
            engine::Vector2 t[4], ok[4];
            ASSERT_TRUE(box->GetScreenCorners(t));
            ASSERT_TRUE(run.Obj(panel + "/OK").GetComponent<engine::RectTransform>()->GetScreenCorners(ok));
            // Takes the lowest and highest y of the four corners, so the result does not depend on
            // the order they come in.
            const auto span = [](const engine::Vector2 c[4]) {
                return std::pair{std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                                 std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
            };
            const auto [tLow, tHigh] = span(t);
            const auto [okLow, okHigh] = span(ok);
            // The boxes are clear when one ends before the other starts, whichever is higher.
            // Edges that just touch pass: a title from 100 to 200 is clear of a button from 40 to
            // 100.
            EXPECT_TRUE(tHigh <= okLow || okHigh <= tLow)
                << panel << " (" << wording << "): the title's box covers OK";
        }
    };
    check("touch");
    // Any key brings up the desktop HUD and with it the longer wording, which is then measured on
    // the same open panels.
    run.inputSystem().KeyEvent("W", true);
    run.h().Step(2);
    run.inputSystem().KeyEvent("W", false);
    check("desktop");
}

}  // namespace
