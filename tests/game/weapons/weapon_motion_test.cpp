// The weapon's motion in front of the camera on the build's Player prefab: its hip place, the rise of
// a newly drawn weapon, the sprint pose with the recovery wait that follows it, aiming (field of view,
// sights position, sounds, look sensitivity) and the push-back of a shot.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "game/player/horizontal_bob.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/vertical_bob.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::Vector3;
using game::Ironsights;
using game::PlayerWeapons;
using game::WeaponBehavior;
using test::Floor;
using test::PlayerRun;

// Reads the global instance, so a scene with a player has to be loaded first; the helpers below
// that go through it share this condition.
PlayerWeapons& Inventory() {
    return *PlayerWeapons::instance;
}

// The result is dereferenced unchecked, so the slot has to hold a weapon.
WeaponBehavior& Slot(int slot) {
    return *Inventory().BehaviorOfSlot(slot);
}

float Now() {
    return engine::Time::time();
}

Vector3 LocalPos(WeaponBehavior& w) {
    return w.transform()->localPosition();
}

// How far the weapon's sprint pose clip is through (0 up, 1 lowered).
float PoseTime(WeaponBehavior& w) {
    // Pistols and rifles lower with different clips, so the weapon's own flag picks the state to
    // read.
    engine::Animation* poses = w.GetComponent<engine::Animation>();
    engine::AnimationState* s =
        (*poses)[game::WeaponProbe::feel(w).PistolSprintAnim ? "PistolSprinting" : "RifleSprinting"];
    // A missing clip gives -1, which can pass neither as raised (0) nor as lowered (1). Clamping
    // makes a clip that has run past its end read as exactly 1, so tests can compare with
    // EXPECT_EQ.
    return s ? engine::Math::Clamp01(s->normalizedTime()) : -1.0f;
}

float Fov(PlayerRun& run) {
    return run.camera().gameObject()->GetComponent<engine::Camera>()->fieldOfView;
}

Ironsights& Aim(PlayerRun& run) {
    return run.aim();
}

// Loads the mission and runs until the first 2 s are over and no switch blocks the frame loop.
bool Start(PlayerRun& run) {
    // The floor is the only geometry; the player needs something to stand on.
    if (!run.Load({.geometry = {Floor()}})) return false;
    return run.h().StepUntil([] {
        return Inventory().TimeSinceLevelLoad() > 2.05f && !game::InventoryProbe::switching(Inventory());
    });
}

// Switches to `slot` with its number key and runs until its draw is over.
bool Draw(PlayerRun& run, int slot) {
    // A weapon already in hand counts as drawn, without a look at its ready time. That suits
    // callers that have just run Start().
    if (game::InventoryProbe::currentWeapon(Inventory()) == slot) return true;
    run.Press("Select Weapon " + std::to_string(slot));
    // The slot number changes before the draw is over, so the wait also needs the switch time plus
    // the weapon's own ready time to have passed.
    return run.h().StepUntil(
        [&] {
            return game::InventoryProbe::currentWeapon(Inventory()) == slot &&
                   Now() > game::InventoryProbe::switchTime(Inventory()) +
                               game::WeaponProbe::cadence(Slot(slot)).readyTime;
        },
        120);
}

TEST(WeaponMotion, TheFirstWeaponComesUpAndEasesToItsHipPlaceWithTheDefaultFieldOfView) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    WeaponBehavior& rifle = Slot(1);
    // Locomotion reports sprinting before its first step, so the level's first draw starts lowered;
    // the pose step brings it up once the draw's switch time is over.
    EXPECT_EQ(PoseTime(rifle), 0.0f) << "not left in the sprint pose";
    EXPECT_TRUE(game::WeaponProbe::cadence(rifle).canShoot);
    EXPECT_NEAR(Fov(run), Aim(run).defaultFov, 0.5f);

    // The hip place is changed while the rifle is already out, so reaching it shows that these
    // values are read as the weapon moves and not just when it loads.
    game::WeaponProbe::feel(rifle).weaponUnzoomXPosition = 0.03f;
    game::WeaponProbe::feel(rifle).weaponUnzoomYPosition = -0.02f;
    game::WeaponProbe::feel(rifle).weaponUnzoomZPosition = 0.05f;
    run.h().Simulate(1.5f);
    const Vector3 p = LocalPos(rifle);
    // Standing still only the idle sway (at most 0.0012) moves it off its place.
    EXPECT_NEAR(p.x, 0.03f, 0.002f);
    // The 0.002 allowed here and for x leaves room for the sway of 0.0012; depth is held to 0.001.
    EXPECT_NEAR(p.y, -0.02f, 0.002f);
    EXPECT_NEAR(p.z, 0.05f, 0.001f);
}

TEST(WeaponMotion, ASwitchLowersTheOutgoingWeaponAndTheNewOneRisesFromBelowItsPlace) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    WeaponBehavior& rifle = Slot(1);
    WeaponBehavior& pistol = Slot(2);
    // Taken before the key press, as the height the drop is measured from.
    const float rifleY = LocalPos(rifle).y;
    run.Press("Select Weapon 2");
    ASSERT_TRUE(run.h().StepUntil([] { return game::InventoryProbe::currentWeapon(Inventory()) == 2; }, 30));
    // nextPosY is the target the weapon eases toward, so the drop shows there at once, before the
    // weapon itself has moved that far.
    EXPECT_LT(Aim(run).nextPosY, rifleY - 0.35f) << "the switch's drop is in the target";

    // Drawn 0.3 below its place, it rises without overshooting far.
    const float place = game::WeaponProbe::feel(pistol).weaponUnzoomYPosition;
    float y = LocalPos(pistol).y;
    // The bound of 0.25 leaves 0.05 for any rise already made in the frame that changed the slot.
    EXPECT_LT(y, place - 0.25f);
    // The highest point is tracked through all 90 frames, because the final position alone would
    // not reveal an overshoot on the way.
    float highest = y;
    for (int frame = 0; frame < 90; ++frame) {
        run.h().Step();
        highest = std::max(highest, LocalPos(pistol).y);
    }
    EXPECT_NEAR(LocalPos(pistol).y, place, 0.005f);
    EXPECT_LT(highest, place + 0.01f);
    EXPECT_EQ(PoseTime(pistol), 0.0f);
}

// One weapon slot and the seconds that must pass between the weapon coming up again and its first
// shot.
struct Recovery {
    int slot;
    float wait;
};

TEST(WeaponMotion, SprintingLowersTheWeaponAndFireWaitsForItsRecoveryAfterward) {
    // Each row gets a fresh mission, so the sprint and shot times of one weapon cannot affect the
    // other.
    for (const Recovery r : {Recovery{1, 0.4f}, Recovery{2, 0.2f}}) {
        PlayerRun run;
        ASSERT_TRUE(Start(run));
        ASSERT_TRUE(Draw(run, r.slot));
        WeaponBehavior& w = Slot(r.slot);
        // Read after Draw(), so only a pose change made by the sprint below can raise it.
        const float switchBefore = game::InventoryProbe::sprintSwitchTime(Inventory());

        run.Stick(0.0f, 1.0f);
        run.h().Simulate(0.8f);
        ASSERT_TRUE(run.walker().sprint.canRun) << r.slot;
        EXPECT_FALSE(game::WeaponProbe::cadence(w).canShoot) << r.slot;
        // sprintState is false while the weapon is lowered, the reverse of what the name suggests.
        EXPECT_FALSE(game::WeaponProbe::feel(w).sprintState);
        EXPECT_GT(game::InventoryProbe::sprintSwitchTime(Inventory()), switchBefore)
            << "the pose change is reported";
        EXPECT_EQ(PoseTime(w), 1.0f) << "lowered";
        EXPECT_NEAR(Fov(run), Aim(run).sprintFov, 1.0f);
        // The shot is later recognised by this value changing, so it has to be stored before fire
        // is held.
        const float shotsBefore = game::WeaponProbe::cadence(w).shootStartTime;

        // Stop and hold fire at once: the weapon comes up, and fires only after its recovery.
        run.Stick(0.0f, 0.0f);
        // Fire is held before the weapon is ready, so the first shot comes as early as the gun
        // allows and its delay measures the recovery alone.
        run.input().fireHold = true;
        ASSERT_TRUE(run.h().StepUntil([&] { return game::WeaponProbe::cadence(w).canShoot; }, 10)) << r.slot;
        const float up = game::WeaponProbe::cadence(w).recoveryTime;
        // The recovery clock is stamped in the same frame that canShoot turns true.
        EXPECT_NEAR(up, Now(), 1e-4f);
        ASSERT_TRUE(run.h().StepUntil(
            [&] { return game::WeaponProbe::cadence(w).shootStartTime != shotsBefore; }, 60))
            << r.slot;
        // The tolerance is one and a half frames of 1/60 s, or 0.025 s. For slot 1 the shot must
        // therefore come 0.375 to 0.425 s after the weapon is up.
        EXPECT_NEAR(game::WeaponProbe::cadence(w).shootStartTime - up, r.wait, 1.5f / 60.0f) << r.slot;
        run.input().fireHold = false;
        run.h().Simulate(0.6f);
        EXPECT_EQ(PoseTime(w), 0.0f) << "raised again";
        EXPECT_NEAR(Fov(run), Aim(run).defaultFov, 1.0f);
    }
}

TEST(WeaponMotion, AimingBringsTheSightsUpWithItsFieldOfViewSoundAndSensitivityAndLeavingRestoresThem) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    Ironsights& aim = Aim(run);
    // Both clips last 0.2 s, so a source still playing after the 1 s run below would mean the
    // sound had been started again.
    aim.sightsUpSnd = PlayerRun::Clip("sights_up", 0.2f);
    aim.sightsDownSnd = PlayerRun::Clip("sights_down", 0.2f);
    WeaponBehavior& rifle = Slot(1);
    game::SmoothMouseLook& look = *run.player().MouseLook();

    // The zoom flag is set directly, so the test does not depend on how the aim input is handled.
    game::FPSPlayerProbe::zoomed(run.player()) = true;
    run.h().Step();
    EXPECT_TRUE(aim.aimView());
    // zoomSfxState is false while the sights are up and true while they are down; it changes along
    // with the sound, which is how the sound plays once per change.
    EXPECT_FALSE(aim.zoomSfxState);
    EXPECT_TRUE(aim.aSource->isPlaying()) << "the sights-up sound";
    EXPECT_TRUE(run.walker().speeds.zoomSpeed);
    // sensitivityAmt is the value in effect and sensitivity the unscaled setting, so leaving the
    // aim can restore it exactly.
    EXPECT_FLOAT_EQ(look.sensitivityAmt, look.sensitivity * game::WeaponProbe::feel(rifle).zoomSensitivity);
    run.h().Simulate(1.0f);
    EXPECT_FALSE(aim.aSource->isPlaying()) << "played once, not again while aiming";
    EXPECT_NEAR(Fov(run), game::WeaponProbe::feel(rifle).zoomFOV, 0.5f);
    EXPECT_NEAR(LocalPos(rifle).x, game::WeaponProbe::feel(rifle).weaponZoomXPosition, 0.002f);
    EXPECT_NEAR(LocalPos(rifle).y, game::WeaponProbe::feel(rifle).weaponZoomYPosition, 0.002f);

    game::FPSPlayerProbe::zoomed(run.player()) = false;
    run.h().Step();
    EXPECT_FALSE(aim.aimView());
    EXPECT_TRUE(aim.zoomSfxState);
    EXPECT_TRUE(aim.aSource->isPlaying()) << "the sights-down sound";
    EXPECT_FALSE(run.walker().speeds.zoomSpeed);
    EXPECT_FLOAT_EQ(look.sensitivityAmt, look.sensitivity);
    run.h().Simulate(1.0f);
    EXPECT_NEAR(Fov(run), aim.defaultFov, 0.5f);
    EXPECT_NEAR(LocalPos(rifle).y, game::WeaponProbe::feel(rifle).weaponUnzoomYPosition, 0.002f);
}

// Each case sets one blocking condition, asks for aim and steps a single frame. The last part does
// the same with a melee weapon that is still being drawn.
TEST(WeaponMotion, TheSightsStayDownWhileAimingIsNotShown) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so a case reaches its
        // objects through the run argument or the global inventory.
        void (*apply)(PlayerRun&);
    };
    const Case cases[] = {
        {"reloading", [](PlayerRun& run) { Aim(run).reloading = true; }},
        {"at 1 hit point", [](PlayerRun& run) { game::FPSPlayerProbe::hitPoints(run.player()) = 1.0f; }},
        {"in the closing shell step",
         [](PlayerRun&) {
             // A closing step of 5 s that starts now cannot end within the single frame the test
             // runs.
             game::WeaponProbe::magazine(Slot(1)).reloadLastStartTime = Now();
             game::WeaponProbe::magazine(Slot(1)).reloadLastTime = 5.0f;
         }},
        {"with the sprint pose half down",
         [](PlayerRun&) {
             // Freezes the lowering clip halfway: speed 0 holds the time at half its length, and
             // being enabled at full weight keeps the pose applied.
             engine::AnimationState* s = (*Slot(1).GetComponent<engine::Animation>())["RifleSprinting"];
             s->time = 0.5f * s->length();
             s->speed = 0.0f;
             s->enabled = true;
             s->weight = 1.0f;
         }},
    };
    for (const Case& c : cases) {
        PlayerRun run;
        ASSERT_TRUE(Start(run));
        // The condition is in place before aiming is asked for, so no frame sees the zoom without
        // it.
        c.apply(run);
        game::FPSPlayerProbe::zoomed(run.player()) = true;
        run.h().Step();
        EXPECT_FALSE(Aim(run).aimView()) << c.what;
        EXPECT_TRUE(Aim(run).zoomSfxState) << c.what << ": no sights-up sound";
        // Compares the target field of view and not the camera's, which eases and would have
        // barely moved after one frame.
        EXPECT_FLOAT_EQ(Aim(run).nextFov, Aim(run).defaultFov) << c.what;
    }

    // During the draw the sights wait for the weapon's ready time, and melee weapons make no sound.
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    run.Press("Select Weapon 3");
    ASSERT_TRUE(run.h().StepUntil([] { return game::InventoryProbe::currentWeapon(Inventory()) == 3; }, 30));
    game::FPSPlayerProbe::zoomed(run.player()) = true;
    run.h().Step();
    EXPECT_FALSE(Aim(run).aimView()) << "during the draw";
    ASSERT_TRUE(run.h().StepUntil([&] { return Aim(run).aimView(); }, 90));
    // The sights came up only after the ready time was over, not merely at some point in the 90
    // steps.
    EXPECT_GT(Now(),
              game::InventoryProbe::switchTime(Inventory()) + game::WeaponProbe::cadence(Slot(3)).readyTime);
    // For the rifle this flag turns false as soon as the sights are up; here it stays true
    // although aimView() holds.
    EXPECT_TRUE(Aim(run).zoomSfxState) << "a melee weapon's block makes no sights sound";
}

TEST(WeaponMotion, AShotPushesTheWeaponBackForAMoment) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    WeaponBehavior& rifle = Slot(1);
    const float rest = LocalPos(rifle).z;
    // Semi-automatic, so holding fire until the shot is seen gives one shot and one push.
    game::WeaponProbe::cadence(rifle).semiAuto = true;
    run.input().fireHold = true;
    // 0.01 s is shorter than a 1/60 s frame, so only a shot fired in the current frame ends the
    // wait.
    ASSERT_TRUE(run.h().StepUntil(
        [&] { return game::WeaponProbe::cadence(rifle).shootStartTime > Now() - 0.01f; }, 60));
    run.input().fireHold = false;
    run.h().Step();
    // zPosRecNext is the push the weapon eases toward; the weapon's own position follows over the
    // next frames.
    EXPECT_FLOAT_EQ(Aim(run).zPosRecNext, game::WeaponProbe::recoil(rifle).kickBackAmtUnzoom);
    float deepest = rest;
    // Twelve frames at 1/60 s are 0.2 s, long enough to catch the deepest point and to see the 0.1
    // s push end.
    for (int frame = 0; frame < 12; ++frame) {
        run.h().Step();
        deepest = std::min(deepest, LocalPos(rifle).z);
    }
    EXPECT_LT(deepest, rest - 0.005f) << "pushed back toward the camera";
    EXPECT_FLOAT_EQ(Aim(run).zPosRecNext, 0.0f) << "only for 0.1 s";
    run.h().Simulate(1.5f);
    EXPECT_NEAR(LocalPos(rifle).z, rest, 0.001f);
}

}  // namespace

namespace {

// One override that must make the scene fail to load.
struct BadMotion {
    const char* what;
    // The path of an object with the component's name as its last part.
    const char* target;
    nlohmann::json fields;
    // Text that the load error has to contain.
    const char* says;
};

// GoogleTest finds this function by its name and uses it to describe a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const BadMotion& c, std::ostream* os) {
    *os << c.what;
}

class MotionContent : public ::testing::TestWithParam<BadMotion> {};

TEST_P(MotionContent, IsRefusedWithTheFieldNamed) {
    const BadMotion& c = GetParam();
    PlayerRun run;
    // The nested braces build an array holding one object, whose overrides map the target path to
    // the changed fields.
    const nlohmann::json scene = {
        {"objects",
         {{{"prefab", "player/Player"}, {"name", "Player"}, {"overrides", {{c.target, c.fields}}}}}}};
    EXPECT_FALSE(run.h().LoadSceneText(scene.dump()));
    // The load must fail for the right reason: the error has to name the bad field, and is printed
    // in full when it does not.
    EXPECT_NE(run.h().lastError().find(c.says), std::string::npos) << run.h().lastError();
}

// The overrides name objects by their scene paths.
const char* kRifleBehavior = "CameraRig/MainCamera/WeaponPivot/Weapons/AssaultRifle/WeaponBehavior";
const char* kAim = "Player/Ironsights";

// With no name generator given, GoogleTest numbers the cases from 0 to 3, so the name in each row
// shows only where the parameter is printed.
INSTANTIATE_TEST_SUITE_P(
    WeaponMotion, MotionContent,
    ::testing::Values(
        BadMotion{"bob_divisor_zero", kRifleBehavior, {{"walkBobAmountY", 0}}, "walkBobAmountY"},
        BadMotion{"zoom_fov_flat", kRifleBehavior, {{"zoomFOV", 180}}, "zoomFOV"},
        BadMotion{"default_fov_zero", kAim, {{"defaultFov", 0}}, "defaultFov"},
        BadMotion{"bob_speed_negative", kAim, {{"SprintBobSpeed", -1}}, "SprintBobSpeed"}));

}  // namespace

namespace {

// The signed shortest turn from the model's starting roll: with a start of 0, an angle of 350
// reads as -10, so leaning either way gives opposite signs.
float MeshRoll(WeaponBehavior& w) {
    return engine::Math::DeltaAngle(
        game::WeaponProbe::feel(w).initialRollAngle,
        game::WeaponProbe::identity(w).weaponMesh->transform()->localEulerAngles().z);
}

TEST(WeaponMotion, TheModelRollsWithStrafingAtTheHipAndOnlyReturnsToNeutralWhileAiming) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    WeaponBehavior& rifle = Slot(1);
    EXPECT_NEAR(MeshRoll(rifle), 0.0f, 0.5f) << "standing still it stays upright";

    run.Stick(1.0f, 0.0f);
    run.h().Simulate(1.0f);
    // Kept with its sign, because the test asks only that the two sides differ and not which way
    // is positive.
    const float strafing = MeshRoll(rifle);
    EXPECT_GT(std::fabs(strafing), 1.5f) << "strafing leans the model";
    run.Stick(-1.0f, 0.0f);
    run.h().Simulate(1.0f);
    // The product of the two rolls is negative only if they lean in opposite directions.
    EXPECT_LT(MeshRoll(rifle) * strafing, 0.0f) << "the other way for the other side";

    // Aiming while strafing: only the return to neutral is left.
    game::FPSPlayerProbe::zoomed(run.player()) = true;
    // The stick is still held at -1 here, so a model that went on leaning while aimed would fail
    // the next check.
    run.h().Simulate(1.5f);
    EXPECT_NEAR(MeshRoll(rifle), 0.0f, 0.3f);
    // Tilts the model by 20 degrees by hand, to show that aiming actively brings the roll back and
    // does not just leave it alone.
    game::WeaponProbe::identity(rifle).weaponMesh->transform()->SetLocalEulerAngles(
        Vector3(0.0f, 0.0f, game::WeaponProbe::feel(rifle).initialRollAngle + 20.0f));
    run.h().Simulate(1.5f);
    EXPECT_NEAR(MeshRoll(rifle), 0.0f, 0.3f) << "a disturbed roll returns";
}

TEST(WeaponMotion, TurningTheViewSwingsTheWeaponTheOtherWayWithinItsWindow) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    Ironsights& aim = Aim(run);
    game::SmoothMouseLook& look = *run.player().MouseLook();
    const float yaw = run.camera().eulerAngles().y;
    float sideWhileTurning = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        // Twenty frames of 2 degrees ask for 40 in all; the check for more than 20 leaves room for
        // a smoothed view that trails behind.
        look.rotationX += 2.0f;  // a steady turn
        run.h().Step();
        sideWhileTurning = aim.side;
    }
    // The shortest difference stays right when the yaw passes from 360 to 0.
    const float turned = engine::Math::DeltaAngle(yaw, run.camera().eulerAngles().y);
    ASSERT_GT(std::fabs(turned), 20.0f);
    // A negative product means that the sway and the turn have opposite signs, whichever way the
    // view went.
    EXPECT_LT(sideWhileTurning * turned, 0.0f) << "the weapon lags behind the turn";
    EXPECT_LE(std::fabs(sideWhileTurning), 0.035f + 1e-6f) << "within the hip window";
    // The lower bound keeps a weapon that hardly sways from passing the window check above.
    EXPECT_GT(std::fabs(sideWhileTurning), 0.01f);
    run.h().Simulate(0.5f);
    EXPECT_NEAR(aim.side, 0.0f, 1e-3f) << "still again once the view stops";
}

}  // namespace

namespace {

// One stance, with the stick and zoom input that bring it about.
struct BobCase {
    const char* what;
    float forward;
    bool zoomed;
    // The row of the aiming component's table the bob is driven by.
    float Ironsights::*vertical;
    // Members are named by pointer, so the expected values come from the loaded component and stay
    // right when the prefab is retuned.
    float Ironsights::*pitch;
    float Ironsights::*speed;
};

TEST(WeaponMotion, TheHeadBobIsDrivenByTheStanceRow) {
    const BobCase cases[] = {
        {"walking", 0.5f, false, &Ironsights::WalkVerticalBobAmount, &Ironsights::WalkBobPitchAmount,
         &Ironsights::WalkBobSpeed},
        {"sprinting", 1.0f, false, &Ironsights::SprintVerticalBobAmount, &Ironsights::SprintBobPitchAmount,
         &Ironsights::SprintBobSpeed},
        {"aiming", 0.0f, true, &Ironsights::ZoomVerticalBobAmount, &Ironsights::ZoomBobPitchAmount,
         &Ironsights::ZoomBobSpeed},
    };
    for (const BobCase& c : cases) {
        PlayerRun run;
        ASSERT_TRUE(Start(run));
        const Ironsights& aim = Aim(run);
        game::FPSPlayerProbe::zoomed(run.player()) = c.zoomed;
        run.Stick(0.0f, c.forward);
        run.h().Simulate(1.5f);
        const game::VerticalBob& vb = *run.camera().gameObject()->GetComponent<game::VerticalBob>();
        const game::HorizontalBob& hb = *run.camera().gameObject()->GetComponent<game::HorizontalBob>();
        // The bob amounts were scaled by the last frame's time, so the same delta is needed to
        // work out what to expect.
        const float dt = engine::Time::deltaTime();
        EXPECT_FLOAT_EQ(vb.bobbingSpeed, aim.*c.speed) << c.what;
        // The sideways bob runs at half the vertical speed, one sway for every two rises.
        EXPECT_FLOAT_EQ(hb.bobbingSpeed, 0.5f * (aim.*c.speed)) << c.what;
        // The table amount is scaled by 100 times the frame time: at 1/60 s a value of 0.03
        // becomes 0.05.
        EXPECT_NEAR(vb.bobbingAmount, 100.0f * dt * (aim.*c.vertical), 1e-4f) << c.what;
        EXPECT_NEAR(vb.pitchingAmount, 100.0f * dt * (aim.*c.pitch), 1e-4f) << c.what;
    }
}

TEST(WeaponMotion, AJumpLiftsTheWeaponAtFirstThenDropsItUntilTheLanding) {
    PlayerRun run;
    ASSERT_TRUE(Start(run));
    Ironsights& aim = Aim(run);
    EXPECT_EQ(aim.jumpmove, 0.0f);
    run.input().Jump(true);
    // Jump is held until the walker reports the jump, so the press cannot be missed, and then
    // released so that it does not start another.
    ASSERT_TRUE(run.h().StepUntil([&] { return run.walker().airborne.jumping; }, 60));
    run.input().Jump(false);
    // airTime holds the moment of take-off, so the difference is the time spent in the air.
    ASSERT_TRUE(run.h().StepUntil([&] { return Now() - run.walker().airborne.airTime < 0.1f; }, 30));
    // One more frame lets the sights component work from the state that the wait has just seen.
    run.h().Step();
    EXPECT_FLOAT_EQ(aim.jumpmove, 0.015f) << "lifted just after take-off";
    run.h().StepUntil([&] { return Now() - run.walker().airborne.airTime > 0.2f; }, 60);
    EXPECT_FLOAT_EQ(aim.jumpmove, -0.025f) << "dropped for the rest of the jump";
    // Waits for both the end of the jump and ground contact, since the offset is expected to clear
    // only after the landing.
    ASSERT_TRUE(run.h().StepUntil(
        [&] { return !run.walker().airborne.jumping && run.walker().ground.grounded; }, 240));
    run.h().Step();
    EXPECT_EQ(aim.jumpmove, 0.0f);
}

}  // namespace
