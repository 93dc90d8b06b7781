// The first-person view: look limits and free aiming, pause, the head bob's footsteps and surfaces,
// the pain flash, the level fades and the camera set-up switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/horizontal_bob.h"
#include "game/player/level_load_fade.h"
#include "game/player/pain_fade.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/vertical_bob.h"
#include "game/player/weapon_pivot.h"
#include "game/register_types.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/reconfigure_prefab.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace test {
namespace {

using engine::AssetPath;
using engine::Vector3;
using game::Footsteps;

// These accessors dereference what they find without a check, so call them only after Load has
// built the player; before that there is nothing behind the pointers.
game::SmoothMouseLook& Look(PlayerRun& run) {
    return *run.player().MouseLook();
}
game::CameraControl& CameraOf(PlayerRun& run) {
    return *run.player().CameraRig();
}
// Unlike the look and the rig, which the player hands out, the bob is fetched from the camera's
// own object, so it must stay a component there.
game::VerticalBob& BobOf(PlayerRun& run) {
    return *run.camera().gameObject()->GetComponent<game::VerticalBob>();
}
Footsteps& StepsOf(PlayerRun& run) {
    return *run.walker().FootstepsComponent;
}

// ---------------------------------------------------------------------------------------------
// Look and camera placement

TEST(ViewFeel, TheCameraSitsAtTheWalkersEyeHeightOverTheBody) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // The positions are read only after a second of frames, so the comparison is made on a camera
    // that the running game has placed and not on its loaded position.
    run.h().Simulate(1.0f);
    const Vector3 body = run.Position();
    const Vector3 eye = run.camera().position();
    EXPECT_NEAR(eye.x, body.x, 1e-3f);
    EXPECT_NEAR(eye.z, body.z, 1e-3f);
    // Idle breathing moves it by at most 0.015.
    EXPECT_NEAR(eye.y - body.y, run.walker().posture.midPos, 0.02f);
    // Exact equality, with no tolerance: the camera must have no offset of its own from its
    // parent, and whatever moves one has to move both.
    EXPECT_EQ(run.camera().parent()->position(), eye) << "the rig goes with it";
}

// Both sticks stay deflected for the whole test. During the pause the input is still asking for a
// turn and a walk, so unchanged values show that the pause holds them back and not that nothing
// was asked.
TEST(ViewFeel, PauseFreezesLookBobAndPlacementButTheLandingDipStillRuns) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // One device for both: a gamepad walks forward and turns (the pad puts the HUD on its desktop
    // path, where the virtual joystick has no say).
    run.inputSystem().PadAxisEvent("lefty", -1.0f);
    run.inputSystem().PadAxisEvent("rightx", 0.8f);
    run.h().Simulate(0.5f);
    ASSERT_NE(Look(run).rotationX, 0.0f) << "the look turns";
    ASSERT_NE(BobOf(run).timer, 0.0f) << "the bob runs";

    // The time scale belongs to the Time class and not to this run, so it is put back at the end.
    // The ASSERTs that could leave the test early stand before this line, while the later checks
    // are EXPECTs, which let the function run on to the reset.
    engine::Time::SetTimeScale(0.0f);
    // These copies are taken after the scale is zero but before a paused frame has run, so even a
    // change in the first paused frame would show in the exact comparisons below.
    const float yaw = Look(run).rotationX;
    const float timer = BobOf(run).timer;
    const Vector3 eye = run.camera().position();
    const engine::Quaternion tilt = run.camera().localRotation();
    // Clearing the flag by hand gives the paused frames something to do: it can be true again
    // below only if the camera control ran and noticed that the walker is on the ground.
    CameraOf(run).landState = false;  // as if just landed
    // Step counts frames where Simulate takes seconds. With the scale at zero the frames still
    // run, and they advance no game time.
    run.h().Step(10);
    EXPECT_EQ(Look(run).rotationX, yaw);
    EXPECT_EQ(BobOf(run).timer, timer);
    EXPECT_EQ(run.camera().position(), eye);
    EXPECT_EQ(run.camera().localRotation(), tilt);
    EXPECT_TRUE(CameraOf(run).landState) << "the dip's bookkeeping follows the landing while paused";
    engine::Time::SetTimeScale(1.0f);
}

TEST(ViewFeel, FreeAimingStopsTheLookTurningTheView) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::SmoothMouseLook& look = Look(run);
    run.inputSystem().PadAxisEvent("rightx", 0.8f);
    // Two frames with the stick held get the turn under way before free aiming is switched on, so
    // what follows is a stop and not a look that never started.
    run.h().Step(2);
    // Free aim is switched on at its pivot, which keeps the look's flag; the flag is set here too so
    // that this frame's look sees it whichever of the two updates first.
    game::WeaponPivot& pivot = *run.player().Pivot();
    pivot.deadzoneLooking = true;
    look.dzAiming = true;
    const float yaw = look.rotationX;
    // The rig's rotation is kept beside the yaw because the number could stand still while
    // something else turned the view.
    const engine::Quaternion rig = run.camera().parent()->rotation();
    run.h().Step(5);
    EXPECT_EQ(look.rotationX, yaw);
    EXPECT_LT(engine::Math::Angle(run.camera().parent()->rotation(), rig), 1e-3f);

    pivot.deadzoneLooking = false;
    look.dzAiming = false;
    run.h().Step(1);
    // One frame after free aiming ends, the yaw has moved by exactly one frame's input times the
    // sensitivity. Input from the five held frames must be dropped: had it been saved up, the view
    // would jump by about six times this amount.
    EXPECT_NEAR(look.rotationX - yaw, run.input().lookX * look.sensitivityAmt, 1e-3f);
}

// The table scales the mouse's motion; a finger's drag keeps the look pad's own sensitivity.
TEST(ViewFeel, TheMouseTurnsAFewDegreesPerHundredPixels) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::SmoothMouseLook& look = Look(run);
    // The mouse, as a desktop shooter turns: 100 pixels over a few frames.
    const float yaw = look.rotationX;
    // Four frames of 25 pixels make the 100 pixels. Spreading them out sends the motion through
    // the per-frame path as a real sweep would, not as one large event.
    for (int frame = 0; frame < 4; ++frame) {
        run.inputSystem().MouseMotionEvent({640, 360}, {25, 0});
        run.h().Step(1);
    }
    // Two frames without motion let any turn still outstanding arrive before the total is
    // measured.
    run.h().Step(2);
    // The band of 5 to 7 degrees for 100 pixels means 0.05 to 0.07 degrees a pixel. It leaves room
    // for small tuning but catches a change of scale.
    EXPECT_GE(look.rotationX - yaw, 5.0f);
    EXPECT_LE(look.rotationX - yaw, 7.0f);
}

// One start state and where it must end. The pitch that is seen is the sum rotationY + recoilY,
// and it is this sum that is limited to 85 either way, so rotationY alone may go past 85.
struct PitchCase {
    const char* what;
    float rotationY, recoilY;
    float padY;  // pad deflection, up positive; held long enough to reach a limit
    float wantRotationY, wantRecoilY;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing case is printed as raw bytes instead of its name.
void PrintTo(const PitchCase& c, std::ostream* os) {
    *os << c.what;
}

class PitchLimits : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchLimits, HoldTheSeenPitchWithinEightyFiveDegrees) {
    const PitchCase& c = GetParam();
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::SmoothMouseLook& look = Look(run);
    // The start values are written straight into the look before the stick moves, so each case
    // begins from a known split between aim and recoil.
    look.rotationY = c.rotationY;
    look.recoilY = c.recoilY;
    // The input table inverts the pad's vertical axis.
    run.inputSystem().PadAxisEvent("righty", -c.padY);
    run.h().Simulate(1.0f);
    EXPECT_NEAR(look.rotationY, c.wantRotationY, 1e-3f);
    EXPECT_NEAR(look.recoilY, c.wantRecoilY, 1e-3f);
    EXPECT_NEAR(look.inputY, c.wantRotationY + c.wantRecoilY, 1e-3f);
    // The rig shows the seen pitch: positive looks up.
    const float seen = std::asin(run.camera().parent()->forward().y) * engine::Math::Rad2Deg;
    // The tolerance is wider than for the numbers above because asin is steep near the limit: at
    // 85 degrees an error in forward().y grows by 1/cos(85), about 11.5 times, on its way to an
    // angle.
    EXPECT_NEAR(seen, look.inputY, 0.05f);
}

// With a climb of 10 the upper stop for rotationY is 75, since 75 + 10 = 85, and the lower stop is
// -95, since -95 + 10 = -85. A start of 20 + 90 = 110 is past the limit with no input at all:
// rotationY takes the whole 85 and the recoil becomes 0. A sum inside the limits, -30 + 5, keeps
// both parts as they were.
INSTANTIATE_TEST_SUITE_P(Look, PitchLimits,
                         ::testing::Values(PitchCase{"up_without_climb", 0, 0, 1, 85, 0},
                                           PitchCase{"up_with_climb", 0, 10, 1, 75, 10},
                                           PitchCase{"down_after_climb", -60, 10, -1, -95, 10},
                                           PitchCase{"climb_beyond_the_limit_is_folded_in", 20, 90, 0, 85, 0},
                                           PitchCase{"still_keeps_its_pitch", -30, 5, 0, -30, 5}));

// ---------------------------------------------------------------------------------------------
// Footsteps

TEST(ViewFeel, AFootstepSoundsOncePerFullBobCycleAndFasterWithASpeedierBob) {
    // Each call builds a fresh player, so the second speed inherits neither step counts nor bob
    // phase from the first. The result is the number of steps, and the cycles come back through
    // the reference. Load is checked with EXPECT_TRUE because ASSERT_TRUE returns without a value,
    // which does not compile in a lambda that returns an int.
    auto stepsIn = [](float bobbingSpeed, int& cycles) {
        PlayerRun run;
        EXPECT_TRUE(run.Load({.geometry = {Floor()}}));
        StepsOf(run).dirtSteps = {PlayerRun::Clip("step", 0.05f)};
        game::VerticalBob& bob = BobOf(run);
        run.Stick(0.0f, 1.0f);
        run.h().Simulate(0.5f);  // up to walking speed
        // The count starts from here, so steps taken while getting up to speed are left out, just
        // as their cycles are.
        const int before = StepsOf(run).stepsPlayed();
        cycles = 0;
        for (int frame = 0; frame < 120; ++frame) {
            // The aiming component drives the bob speed from its sprint row (full forward sprints).
            run.aim().SprintBobSpeed = bobbingSpeed;
            const float last = bob.timer;
            run.h().Step(1);
            // The timer grows through a cycle and drops when it wraps. A fall from 6.2 to 0.1
            // counts as a finished cycle, while a fall to exactly zero is taken as a reset and is
            // not counted.
            if (bob.timer < last && bob.timer > 0.0f) ++cycles;
        }
        return StepsOf(run).stepsPlayed() - before;
    };
    int slowCycles = 0, fastCycles = 0;
    const int slow = stepsIn(12.0f, slowCycles);
    const int fast = stepsIn(24.0f, fastCycles);
    // Without this the equalities below would also hold for a player who never moved, with 0 steps
    // and 0 cycles.
    EXPECT_GT(slowCycles, 1);
    EXPECT_EQ(slow, slowCycles);
    EXPECT_EQ(fast, fastCycles);
    // Twice the bob speed gives twice the steps, give or take one, because the fixed window can
    // cut off a cycle at its edges. With 4 slow steps, 7 to 9 fast ones pass.
    EXPECT_NEAR(static_cast<float>(fast), 2.0f * static_cast<float>(slow), 1.0f);
}

TEST(ViewFeel, NoFootstepInTheAirOrJustAfterALanding) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    Footsteps& steps = StepsOf(run);
    steps.dirtSteps = {PlayerRun::Clip("step", 0.05f)};
    steps.materialType = "Dirt";
    game::FPSRigidBodyWalker& walker = run.walker();
    // No frame is stepped in this test, so this reading stays the current time and the landing
    // ages below are exact.
    const float now = engine::Time::time();

    // The ages 0.2 and 0.4 lie on either side of the wait after a landing. The player is not
    // marked as in the air here, so the recent landing is what keeps the step silent.
    walker.airborne.landStartTime = now - 0.2f;
    steps.FootstepSfx();
    EXPECT_EQ(steps.stepsPlayed(), 0) << "0.2 s after landing";
    walker.airborne.landStartTime = now - 0.4f;
    // The landing is by now old enough, which leaves the missing ground as the one reason for
    // silence. Restoring grounded below changes nothing else and the step sounds.
    walker.ground.grounded = false;
    steps.FootstepSfx();
    EXPECT_EQ(steps.stepsPlayed(), 0) << "in the air";
    walker.ground.grounded = true;
    steps.FootstepSfx();
    EXPECT_EQ(steps.stepsPlayed(), 1) << "0.4 s after landing, on the ground";
}

struct SurfaceCase {
    const char* what;
    const char* materialType;
    // A pointer to a member names one of the clip lists without needing a Footsteps object; the
    // test applies it to the player's own component once that exists.
    std::vector<AssetPath> Footsteps::*played;
    float volume;
    // The rows give these flags by position, so their order matters: a new flag belongs at the
    // end, or the rows that pass true or false would set the wrong ones. Plain surface rows leave
    // them out and get a player who stands on dry ground.
    bool prone = false, climbing = false, inWater = false, holdingBreath = false;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.what;
}

class StepSurface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(StepSurface, PicksTheClipsOfThePostureOrTheSurface) {
    const SurfaceCase& c = GetParam();
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    Footsteps& steps = StepsOf(run);
    // A clip of its own and a volume of its own for every list.
    std::vector<AssetPath> Footsteps::*lists[] = {
        &Footsteps::dirtSteps,   &Footsteps::stoneSteps,  &Footsteps::grassSteps, &Footsteps::gravelSteps,
        &Footsteps::sandSteps,   &Footsteps::woodSteps,   &Footsteps::metalSteps, &Footsteps::defaultSteps,
        &Footsteps::waterSounds, &Footsteps::climbSounds, &Footsteps::proneSteps};
    // The lists get surface0 to surface10, one clip each. No two lists share a clip, so the clip
    // that was chosen tells which list it came from, and with one clip in a list the choice within
    // it cannot vary.
    for (size_t i = 0; i < std::size(lists); ++i)
        steps.*lists[i] = {PlayerRun::Clip("surface" + std::to_string(i), 0.05f)};
    // Values other than 1.0 set these two apart from the rows that expect full volume. Holding the
    // breath under water halves the water volume: 0.8 becomes the 0.4 in the last row.
    steps.waterSoundVol = 0.8f;
    steps.proneStepVol = 0.6f;
    steps.materialType = c.materialType;

    game::FPSRigidBodyWalker& walker = run.walker();
    // The state is written straight into the walker and FootstepSfx is called with no frame in
    // between, so the walker's own update has no chance to work the flags out afresh.
    walker.posture.prone = c.prone;
    walker.surroundings.climbing = c.climbing;
    walker.surroundings.inWater = c.inWater;
    walker.surroundings.holdingBreath = c.holdingBreath;
    // A landing one second ago is past the quiet time that follows a landing; otherwise the step
    // could be held back and no clip chosen.
    walker.airborne.landStartTime = engine::Time::time() - 1.0f;
    steps.FootstepSfx();
    EXPECT_EQ(steps.footStepClip(), (steps.*c.played)[0]);
    EXPECT_FLOAT_EQ(steps.volumeAmt(), c.volume);
    EXPECT_EQ(steps.stepsPlayed(), 1);
}

// The posture and water rows all stand on Metal on purpose. If the surface were looked at first
// they would get the metal clip, so these rows also prove the order of precedence. A tag that is
// unknown or empty falls back to the default list.
INSTANTIATE_TEST_SUITE_P(
    Footsteps, StepSurface,
    ::testing::Values(SurfaceCase{"grass", "Grass", &Footsteps::grassSteps, 1.0f},
                      SurfaceCase{"stone", "Stone", &Footsteps::stoneSteps, 1.0f},
                      SurfaceCase{"gravel", "Gravel", &Footsteps::gravelSteps, 1.0f},
                      SurfaceCase{"wood", "Wood", &Footsteps::woodSteps, 1.0f},
                      SurfaceCase{"sand", "Sand", &Footsteps::sandSteps, 1.0f},
                      SurfaceCase{"metal", "Metal", &Footsteps::metalSteps, 1.0f},
                      SurfaceCase{"dirt", "Dirt", &Footsteps::dirtSteps, 1.0f},
                      SurfaceCase{"unknown_tag", "Glass", &Footsteps::defaultSteps, 1.0f},
                      SurfaceCase{"untagged", "", &Footsteps::defaultSteps, 1.0f},
                      SurfaceCase{"prone_over_surface", "Metal", &Footsteps::proneSteps, 0.6f, true},
                      SurfaceCase{"climbing", "Metal", &Footsteps::climbSounds, 1.0f, false, true},
                      SurfaceCase{"wading", "Metal", &Footsteps::waterSounds, 0.8f, false, false, true},
                      SurfaceCase{"under_water_holding_breath", "Metal", &Footsteps::waterSounds, 0.4f, false,
                                  false, true, true}));

TEST(ViewFeel, TerrainTexturesPickTheFirstMatchingSurfaceAndWithoutATerrainTheLastStepRepeats) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    Footsteps& steps = StepsOf(run);
    // Texture 2 is given to both stone and dirt. Dirt wins although it is in dirt's third slot and
    // stone's second: the order of the surfaces decides, not the slot number.
    steps.dirtTerrainIndex1 = 3;
    steps.stoneTerrainIndex1 = 1;
    steps.stoneTerrainIndex2 = 2;
    steps.dirtTerrainIndex3 = 2;
    steps.grassTerrainIndex1 = 4;
    steps.gravelTerrainIndex1 = 5;
    steps.sandTerrainIndex1 = 6;
    EXPECT_EQ(steps.TerrainSurface(2), "Dirt") << "dirt is tried before stone";
    EXPECT_EQ(steps.TerrainSurface(1), "Stone");
    EXPECT_EQ(steps.TerrainSurface(6), "Sand");
    EXPECT_EQ(steps.TerrainSurface(9), "") << "no match: the default clips";
    EXPECT_EQ(Footsteps::DominantTexture({0.2f, 0.4f, 0.4f}), 1) << "the first of equal weights";
    // With no weights at all the answer is index 0, so a caller gets a usable index and not a
    // negative one.
    EXPECT_EQ(Footsteps::DominantTexture({}), 0);

    steps.dirtSteps = {PlayerRun::Clip("dirt", 0.05f)};
    // A volume other than 1.0 shows that the repeated step keeps the earlier step's volume as well
    // as its clip.
    steps.dirtStepVol = 0.7f;
    steps.materialType = "Dirt";
    run.walker().airborne.landStartTime = engine::Time::time() - 1.0f;
    steps.FootstepSfx();
    steps.materialType = "Metal";  // metal has no clips: were the tag read, nothing would play
    steps.onTerrain = true;
    steps.FootstepSfx();
    EXPECT_EQ(steps.stepsPlayed(), 2);
    EXPECT_EQ(steps.footStepClip(), steps.dirtSteps[0]);
    EXPECT_FLOAT_EQ(steps.volumeAmt(), 0.7f);
}

// ---------------------------------------------------------------------------------------------
// Screen overlays

struct OverlayRun {
    Harness h{HarnessOptions{.registerTypes = game::RegisterGameTypes}};
    // Builds a scene with one object that carries one component of the given type. The type goes
    // into the JSON as it is, without escaping. The pointer returned does not track the object's
    // life; tests that outlive the object keep it in a Ref.
    engine::GameObject* Load(const char* type, const char* sceneName = "Test") {
        const std::string scene =
            std::string(R"({"objects": [{"name": "Overlay", "components": [{"type": ")") + type + R"("}]}]})";
        EXPECT_TRUE(h.LoadSceneText(scene, sceneName)) << h.lastError();
        return h.world().FindByPath("Overlay");
    }
};

TEST(ViewFeel, APainFlashAskedForMoreThanFullStrengthFadesFromTheCap) {
    OverlayRun run;
    // Held as a Ref because the flash destroys its own object: the last check asks whether it is
    // gone, which a plain pointer could not answer.
    engine::Ref<engine::GameObject> flash = run.Load("PainFade");
    auto* fade = flash->GetComponent<game::PainFade>();
    // An alpha of 2 over one second falls as 2 x (1 - t). The cap applies to what is shown and not
    // to this value, so the flash stays at the cap until the product drops below it.
    fade->FadeIn(engine::Color(0.8f, 0.0f, 0.0f, 2.0f), AssetPath{}, 1.0f);
    auto* screen = flash->GetComponent<engine::ScreenTexture>();
    ASSERT_TRUE(screen && screen->runtimeTexture);
    EXPECT_EQ(flash->layer(), 14);
    EXPECT_EQ(flash->transform()->position(), Vector3(0.5f, 0.5f, 1000.0f));
    EXPECT_EQ(screen->runtimeTexture->GetPixel(0, 0).g, 0.0f);
    EXPECT_NEAR(screen->runtimeTexture->GetPixel(0, 0).r, 0.8f, 0.01f);

    run.h.Simulate(0.25f);
    EXPECT_FLOAT_EQ(screen->color.a, game::PainFade::kMaxOpacity) << "2 x 0.75 is still above the cap";
    run.h.Simulate(0.35f);
    EXPECT_FLOAT_EQ(screen->color.a, game::PainFade::kMaxOpacity) << "2 x 0.4 is still above the cap";
    run.h.Simulate(0.15f);
    // Checked at 0.75 s in all. The alpha falls by 2 a second, about 0.033 in a frame of 1/60 s,
    // so the tolerance of 0.04 allows one frame of difference.
    EXPECT_NEAR(screen->color.a, 0.5f, 0.04f) << "2 x 0.25, below the cap, fades as asked";
    // This brings the total to 1.2 s, safely past the one-second fade.
    run.h.Simulate(0.45f);
    EXPECT_FALSE(flash) << "gone once the fade is over";
}

TEST(ViewFeel, AFadeOutReloadsTheSceneAfterExactlyItsLengthAndLeavesASecondLater) {
    OverlayRun run;
    // The menu has a build index, and its content loads with the game's types alone.
    engine::Ref<engine::GameObject> overlay = run.Load("LevelLoadFade", "Menu");
    overlay->GetComponent<game::LevelLoadFade>()->FadeAndLoadLevel(engine::Color::Black(), 1.0f, false);
    const std::string reloaded = "Scene \"Menu\" loaded";
    // The scene has already been loaded once by Load, so the checks compare with this count and
    // not with zero.
    const int loads = run.h.log().Count(reloaded);

    // At 60 frames a second a one-second fade ends on the 60th frame. Stopping at 59 and then
    // taking one more pins the reload to that very frame; the same split is used below for the
    // removal.
    run.h.Step(59);
    EXPECT_EQ(run.h.log().Count(reloaded), loads);
    EXPECT_LT(overlay->GetComponent<game::LevelLoadFade>()->shownAlpha(), 1.0f);
    run.h.Step(1);
    EXPECT_EQ(run.h.log().Count(reloaded), loads + 1) << "reloaded at 1 s";
    ASSERT_TRUE(overlay) << "the overlay survives the load";
    EXPECT_FLOAT_EQ(overlay->GetComponent<engine::ScreenTexture>()->color.a, 1.0f);
    run.h.Step(59);
    EXPECT_TRUE(overlay);
    run.h.Step(1);
    EXPECT_FALSE(overlay) << "removed 1 s after the load";
    // The overlay lives on in the scene it has just reloaded, so its last second must not start
    // another load.
    EXPECT_EQ(run.h.log().Count(reloaded), loads + 1);
}

// ---------------------------------------------------------------------------------------------
// Camera set-up switch

TEST(ViewFeel, TheCameraSetUpSwitchAppliesEachChangeOnce) {
    PlayerRun run;
    PlayerScene scene{
        .geometry = {Floor(),
                     {{"name", "WeaponCamera"}, {"components", {{{"type", "Camera"}, {"depth", 1}}}}}}};
    // The overrides change the rig that the fixture supplies: they switch the component on, ask
    // for two cameras and name the extra camera object added above.
    scene.overrides = {{"CameraRig/ReconfigurePrefab",
                        {{"enabled", true}, {"TwoCameraSetup", true}, {"WeaponCamera", "WeaponCamera"}}}};
    ASSERT_TRUE(run.Load(scene));
    auto& rig = *run.camera().parent()->gameObject()->GetComponent<game::ReconfigurePrefab>();
    auto& mainCamera = *run.camera().gameObject()->GetComponent<engine::Camera>();
    engine::GameObject& weaponCamera = run.Obj("WeaponCamera");
    engine::Transform& weapons = *CameraOf(run).weaponObj->transform();
    engine::SphereCollider& sphere = *run.walker().sphereCol;

    // No frame is stepped between Load and these checks, so the first set-up must already be in
    // place when Load returns.
    EXPECT_TRUE(rig.TwoCamState);
    EXPECT_EQ(weapons.localScale(), Vector3(20.0f));
    EXPECT_FLOAT_EQ(mainCamera.nearClipPlane, 0.22f);
    EXPECT_TRUE(weaponCamera.activeSelf());
    EXPECT_FLOAT_EQ(weaponCamera.GetComponent<engine::Camera>()->nearClipPlane, 0.45f);
    EXPECT_FALSE(sphere.enabled());

    // Writing the field is only a request. The component compares it with the set-up in force when
    // it next updates, which is why a frame has to pass before the results are read.
    rig.TwoCameraSetup = false;
    run.h().Step(1);
    EXPECT_TRUE(rig.OneCamState);
    // The two state flags exclude each other: the one for the old set-up must be cleared, or a
    // later switch back would look as if it had been done already.
    EXPECT_FALSE(rig.TwoCamState);
    EXPECT_EQ(weapons.localScale(), Vector3(1.0f));
    EXPECT_FLOAT_EQ(mainCamera.nearClipPlane, 0.02f);
    EXPECT_FALSE(weaponCamera.activeSelf());
    EXPECT_TRUE(sphere.enabled());
    game::WeaponBehavior& weapon = *run.weapon();
    EXPECT_FALSE(game::WeaponProbe::shading(weapon).shadeWeapon) << "lit where it is, by the main camera";

    // 0.3 matches neither set-up, 0.22 for two cameras or 0.02 for one, so either being applied
    // again would overwrite it and show.
    mainCamera.nearClipPlane = 0.3f;  // a set-up is applied once, not every frame
    run.h().Step(3);
    EXPECT_FLOAT_EQ(mainCamera.nearClipPlane, 0.3f);

    // Going back proves that the switch works more than once and that the values return from the
    // one-camera state, not just from the loaded one.
    rig.TwoCameraSetup = true;
    run.h().Step(1);
    EXPECT_EQ(weapons.localScale(), Vector3(20.0f));
    EXPECT_TRUE(weaponCamera.activeSelf());
    EXPECT_FALSE(sphere.enabled());
    EXPECT_TRUE(game::WeaponProbe::shading(weapon).shadeWeapon) << "shaded by the ray toward the sun";
}

}  // namespace
}  // namespace test
