// The weapon inventory on the build's Player prefab: the shop's choices filling the slots, the timed
// switch, next and previous, dropping (by command and on the final death), the quick throw's start,
// the paused weapon audio and the content it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/player/camera_control.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using game::PlayerWeapons;
using game::WeaponBehavior;
using test::Floor;
using test::PlayerRun;

// The static pointer is dereferenced unchecked, so a scene with the player has to be loaded first.
// Tests that build a PlayerRun per loop pass ask again after Load instead of carrying the
// reference over from the pass before.
PlayerWeapons& Inventory() {
    return *PlayerWeapons::instance;
}

// The index is the inventory's slot number, not a position in a shop category. The result is
// dereferenced unchecked, so the slot must be filled.
WeaponBehavior& Slot(int slot) {
    return *Inventory().BehaviorOfSlot(slot);
}

// This reads the weapon object's own active flag, which is separate from the inventory's current
// index. The tests check both, because the two could disagree in the middle of a switch.
bool InHand(int slot) {
    return Slot(slot).gameObject()->activeSelf();
}

// Runs until the level's first two seconds are over and no switch is blocking the frame loop.
void PastTheStart(PlayerRun& run) {
    // The result of the wait is dropped, so a timeout shows up in the caller's next check and not
    // here. 2.05 s lies just past the 2 s before which keys are ignored, and waiting for the
    // switch block as well makes sure that the next key is accepted.
    run.h().StepUntil([] {
        return Inventory().TimeSinceLevelLoad() > 2.05f && !game::InventoryProbe::switching(Inventory());
    });
}

// Runs until slot `slot` is in hand; false when that did not happen within `seconds`.
bool UntilInHand(PlayerRun& run, int slot, float seconds = 1.0f) {
    // Both the index and the active flag must agree, so a switch that has done half its work does
    // not count. The limit is converted to frames at 60 per second: the default of 1.0 s gives 60
    // steps, and fractions of a step are cut off.
    return run.h().StepUntil(
        [slot] { return game::InventoryProbe::currentWeapon(Inventory()) == slot && InHand(slot); },
        static_cast<int>(seconds * 60.0f));
}

// The inventory's switchTime is compared with this clock, so waits and stamps share one time base.
float Now() {
    return engine::Time::time();
}

// ---------------------------------------------------------------------------------------------
// The shop's choices

struct Choice {
    // The digit in the key is the category, and in these cases also the slot that the chosen
    // weapon ends up in.
    const char* key;
    // Counted from one: 2 in the first category gives the Shotgun, the entry after the default
    // AssaultRifle.
    int stored;
    int slot;
    const char* weapon;
};

TEST(PlayerWeapons, StoredSelectionsChooseTheKthEntryOfTheirCategory) {
    for (const Choice c :
         {Choice{"SelWeapon1", 2, 1, "Shotgun"}, Choice{"SelWeapon1", 5, 1, "PlasmaRifle"},
          Choice{"SelWeapon2", 3, 2, "MachinePistol"}, Choice{"SelWeapon3", 2, 3, "Machete"}}) {
        PlayerRun run;
        // The number has to be stored before Load, because the slots are already filled when Load
        // returns and the checks follow without a frame in between.
        run.h().prefs().SetInt(c.key, c.stored);
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        EXPECT_EQ(Slot(c.slot).gameObject()->name(), c.weapon) << c.key << " = " << c.stored;
        // The weapon carries its slot number itself. The fifth entry of the first category must
        // therefore still report 1, not its position in the list.
        EXPECT_EQ(game::WeaponProbe::identity(Slot(c.slot)).weaponNumber, c.slot) << c.weapon;
        EXPECT_EQ(run.ErrorCount(), 0);
    }
}

// Nothing is stored here, and the error count must stay at zero. That separates a missing key,
// which is a normal first start, from a stored number outside the list, which costs one error
// line.
TEST(PlayerWeapons, AnAbsentStoreCarriesWeaponOneOfEachCategoryWithoutComplaint) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    EXPECT_EQ(Slot(1).gameObject()->name(), "AssaultRifle");
    EXPECT_EQ(Slot(2).gameObject()->name(), "Pistol");
    EXPECT_EQ(Slot(3).gameObject()->name(), "Knife");
    EXPECT_EQ(game::InventoryProbe::currentWeapon(Inventory()), 1);
    EXPECT_TRUE(InHand(1));
    EXPECT_EQ(run.ErrorCount(), 0);
    // Slot 4 is the grenade, the thrown weapon of the HUD.
    EXPECT_EQ(game::InventoryProbe::grenadeWeapon(Inventory()), 4);
    // The addresses are compared, so the cached component must be the very one in slot 4 and not
    // another weapon with equal values.
    EXPECT_EQ(game::InventoryProbe::GrenadeWeaponBehaviorComponent(Inventory()).Get(), &Slot(4));
}

TEST(PlayerWeapons, AStoredNumberOutsideItsListCarriesWeaponOneWithOneErrorLine) {
    // 5 is accepted as the PlasmaRifle in the test of stored selections, so 6 is the first number
    // past the end. 0 and -3 check the lower side, where a list counted from one has no entry.
    for (const int stored : {0, -3, 6, 99}) {
        PlayerRun run;
        run.h().prefs().SetInt("SelWeapon1", stored);
        // A valid choice in another category shows that the fallback is made per category. It must
        // also add nothing to the single error counted below.
        run.h().prefs().SetInt("SelWeapon3", 3);
        ASSERT_TRUE(run.Load({.geometry = {Floor()}})) << stored;
        EXPECT_EQ(Slot(1).gameObject()->name(), "AssaultRifle") << stored;
        EXPECT_EQ(Slot(3).gameObject()->name(), "Axe") << "the other categories keep their choice";
        EXPECT_EQ(run.ErrorCount(), 1) << stored;
        // The line has to quote both the key and the rejected number, so that the bad entry in the
        // store can be found from the log alone.
        EXPECT_EQ(run.h().log().CountContaining("\"SelWeapon1\" = " + std::to_string(stored)), 1) << stored;
        // The mission goes on with the weapon in hand.
        EXPECT_EQ(game::InventoryProbe::currentWeapon(Inventory()), 1);
        EXPECT_TRUE(InHand(1));
    }
}

// ---------------------------------------------------------------------------------------------
// The timed switch

TEST(PlayerWeapons, NumberKeysSwitchOneTwoThreeOneWithTheLoweringWaitAndTheSwitchBlock) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Before this point the frame loop takes no keys and selections skip the lowering wait, so
    // neither of the two delays below could be measured.
    PastTheStart(run);
    PlayerWeapons& inv = Inventory();
    ASSERT_EQ(game::InventoryProbe::currentWeapon(inv), 1);

    int from = 1;
    for (const int to : {2, 3, 1}) {
        const std::string key = "Select Weapon " + std::to_string(to);
        run.Press(key);
        // The inventory stamps the start of a switch, and both delays are measured from that stamp
        // rather than from the key press. An old stamp would mean that the key was ignored, hence
        // the check that it is at most 0.05 s old, which is three frames.
        const float started = game::InventoryProbe::switchTime(inv);
        EXPECT_GT(started, Now() - 0.05f) << "the key started the switch to " << to;
        EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), from) << "the outgoing weapon is lowered first";
        EXPECT_TRUE(InHand(from));
        EXPECT_TRUE(game::InventoryProbe::switching(inv));
        ASSERT_TRUE(UntilInHand(run, to));
        // The condition is sampled once per frame, so the measured time can be late by part of a
        // frame. The tolerance is one and a half frames, or 0.025 s.
        EXPECT_NEAR(Now() - started, 0.2f, 1.5f / 60.0f) << "raised after 0.2 s";
        EXPECT_FALSE(InHand(from));

        // While the switch blocks (0.87 s from its start) another key does nothing.
        const int other = to == 1 ? 2 : 1;
        // The key names a weapon other than the one just raised: 1 after switching to 2 or 3, and
        // 2 after switching to 1. Pressing the key of the weapon in hand would prove nothing.
        run.Press("Select Weapon " + std::to_string(other));
        // The press comes about 0.2 s into the switch. Had it been accepted, the other weapon
        // would be up by about 0.4 s, so looking at 0.8 s catches that while the block of 0.87 s
        // still holds.
        run.h().StepUntil([&] { return Now() > started + 0.8f; });
        EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), to) << "during the block";
        EXPECT_TRUE(game::InventoryProbe::switching(inv));
        // Besides measuring the end of the block, this wait lets the next pass press its key at a
        // moment when it is accepted.
        run.h().StepUntil([&] { return !game::InventoryProbe::switching(inv); });
        EXPECT_NEAR(Now() - started, 0.87f, 1.5f / 60.0f);
        from = to;
    }
    // Key 2 was also pressed inside the block of the last pass. If that press had been kept and
    // carried out later, this count would be two.
    EXPECT_EQ(run.h().log().Count("ChangeWeapon2"), 1);
    EXPECT_EQ(run.h().log().Count("ChangeWeapon3"), 1);
}

// Three ages of the level are told apart: under 1 s, from 1 to 2 s, and later. The selections are
// started directly as routines, because keys are not read during the first two ages.
TEST(PlayerWeapons, EarlyInTheLevelSelectionsAreImmediateAndTheFirstSecondIsSilent) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    PlayerWeapons& inv = Inventory();
    game::Ironsights& aim = run.aim();
    engine::AudioSource& changeSound = *game::InventoryProbe::aSource(inv);
    engine::Animation& cameraClips = *run.camera().gameObject()->GetComponent<engine::Animation>();
    // Loading must leave the level younger than one second, or the first group of checks would run
    // in the wrong age.
    ASSERT_LT(inv.TimeSinceLevelLoad(), 1.0f);
    // 0.7 is neither the -0.4 nor the 0 that a later switch writes, so finding it unchanged proves
    // that the early selections did not touch the offset.
    aim.switchMove = 0.7f;

    // The first second: the weapon is up in the same frame, without sound or camera motion.
    inv.StartRoutine(inv.SelectWeapon(2, false, false));
    // No frame has been stepped yet. The routine runs up to its first wait inside StartRoutine, so
    // an immediate selection is already complete when the call returns.
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 2);
    EXPECT_TRUE(InHand(2));
    EXPECT_FALSE(InHand(1));
    EXPECT_FALSE(changeSound.isPlaying());
    EXPECT_FALSE(cameraClips.IsPlaying("CameraSwitch"));
    EXPECT_EQ(aim.switchMove, 0.7f);
    // The frame loop takes no keys before 2 s.
    run.Press("Select Weapon 3");
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 2);

    // Up to 2 s: still at once, now with the change sound and the camera's switch clip.
    run.h().StepUntil([&] { return inv.TimeSinceLevelLoad() > 1.1f; });
    inv.StartRoutine(inv.SelectWeapon(1, false, false));
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 1);
    EXPECT_TRUE(changeSound.isPlaying());
    // The sound can be read straight after the selection, but the camera's clip is looked at after
    // one more frame.
    run.h().Step(1);
    EXPECT_TRUE(cameraClips.IsPlaying("CameraSwitch"));
    EXPECT_EQ(aim.switchMove, 0.7f) << "the weapon motion is left alone";

    // Later the outgoing weapon is lowered for 0.2 s and the motion offset is set and cleared.
    run.h().StepUntil([&] { return inv.TimeSinceLevelLoad() > 2.05f; });
    inv.StartRoutine(inv.SelectWeapon(3, false, false));
    // The call has returned at the lowering wait. The old index together with the offset of -0.4
    // shows that the routine began and stopped there, instead of being refused.
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 1);
    EXPECT_FLOAT_EQ(aim.switchMove, -0.4f);
    ASSERT_TRUE(UntilInHand(run, 3));
    EXPECT_EQ(aim.switchMove, 0.0f);
    // The companions follow the weapon in hand.
    EXPECT_EQ(game::InventoryProbe::CurrentWeaponBehaviorComponent(inv).Get(), &Slot(3));
    // Besides the inventory, the aiming, the player and the camera control hold their own
    // references to the weapon. They have to change together, or one of them would go on working
    // with the weapon that was put away.
    EXPECT_EQ(aim.WeaponBehaviorComponent.Get(), &Slot(3));
    EXPECT_EQ(aim.gunObj.Get(), Slot(3).gameObject());
    EXPECT_EQ(game::FPSPlayerProbe::WeaponBehaviorComponent(run.player()).Get(), &Slot(3));
    EXPECT_EQ(run.player().CameraRig()->CurrentWeaponBehaviorComponent.Get(), &Slot(3));
}

TEST(PlayerWeapons, ASelectionOfAWeaponNotOwnedIsRefused) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // The flag is cleared after loading, so the pistol still fills slot 2 and the refusal can come
    // from the ownership alone.
    game::WeaponProbe::identity(Slot(2)).haveWeapon = false;
    Inventory().StartRoutine(Inventory().SelectWeapon(2, false, false));
    // Half a second is longer than the lowering wait of 0.2 s, so a switch that was merely delayed
    // would show up here too.
    run.h().Simulate(0.5f);
    EXPECT_EQ(game::InventoryProbe::currentWeapon(Inventory()), 1);
    EXPECT_TRUE(InHand(1));
    EXPECT_FALSE(InHand(2));
    // The empty hands may be taken up even though they are not owned.
    Inventory().StartRoutine(Inventory().SelectWeapon(0, false, false));
    run.h().Simulate(0.5f);
    EXPECT_EQ(game::InventoryProbe::currentWeapon(Inventory()), 0);
}

// ---------------------------------------------------------------------------------------------
// Next and previous

struct Cycle {
    int from;
    const char* button;
    // The hands take part in the cycle when they are owned. With false, slot 0 is passed over like
    // a weapon the player does not have.
    bool handsOwned;
    int expected;
};

// From 3, next skips the grenade in 4, wraps to 0 and, with the hands not owned, goes on to 1.
// From 0, previous wraps to the end of the list, skips 4 and stops at 3.
TEST(PlayerWeapons, PreviousAndNextWrapAroundTheSlotList) {
    // Slots: 0 hands, 1 rifle, 2 pistol, 3 knife, 4 grenade (not reachable by cycling).
    for (const Cycle c :
         {Cycle{1, "Select Previous Weapon", true, 0}, Cycle{0, "Select Previous Weapon", true, 3},
          Cycle{4, "Select Next Weapon", true, 0}, Cycle{4, "Select Next Weapon", false, 1},
          Cycle{3, "Select Next Weapon", false, 1}, Cycle{2, "Select Next Weapon", false, 3}}) {
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        PlayerWeapons& inv = Inventory();
        // The starting weapon is chosen early in the level, where the selection needs no waiting.
        // The second argument is true for the grenade slot, as in the quick throw test, and false
        // for the others.
        inv.StartRoutine(inv.SelectWeapon(c.from, c.from == game::InventoryProbe::grenadeWeapon(inv), false));
        PastTheStart(run);
        ASSERT_EQ(game::InventoryProbe::currentWeapon(inv), c.from);
        // Ownership is set after the starting weapon is up, so it affects the search made by the
        // button and not the setup.
        game::WeaponProbe::identity(Slot(0)).haveWeapon = c.handsOwned;
        run.Press(c.button);
        EXPECT_TRUE(UntilInHand(run, c.expected))
            << c.button << " from " << c.from << " gave " << game::InventoryProbe::currentWeapon(inv);
    }
}

// ---------------------------------------------------------------------------------------------
// Dropping

// The weapon thrown away: the pickup copy the last drop made.
engine::Rigidbody* DroppedCopy(const std::string& weapon) {
    // The copy is found by its name, \"Drop\" followed by the weapon's name. The result is null
    // both when there is no such object and when it has no body, so callers check it before
    // reading a speed.
    engine::GameObject* copy = engine::World::Current().Find("Drop" + weapon);
    return copy ? copy->GetComponent<engine::Rigidbody>() : nullptr;
}

// The vertical part is left out, so the pull of gravity during the step does not change the
// measured throw.
float HorizontalSpeed(const engine::Rigidbody& body) {
    const engine::Vector3 v = body.velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

TEST(PlayerWeapons, OnTheFinalDeathTheWeaponIsThrownAndTheHandsAreEmpty) {
    // Thrown with strength 2 standing or 4 moving forward; the copy weighs 2.
    for (const float forward : {0.0f, 0.5f}) {
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        PastTheStart(run);
        // The stick is held for 0.3 s so that the walker has taken up the input before the death.
        // The check after it confirms that the two passes really differ in forward movement.
        run.Stick(0.0f, forward);
        run.h().Simulate(0.3f);
        ASSERT_EQ(run.walker().speeds.inputY > 0.0f, forward > 0.0f);
        engine::GameObject& rifle = *Slot(1).gameObject();

        // The hit points and the final-death flag are both set before a single step, so the throw
        // happens in that frame and its speed is read before the copy has travelled.
        game::FPSPlayerProbe::hitPoints(run.player()) = 0.0f;
        run.gm().PlayerDead = true;
        run.h().Step(1);
        EXPECT_TRUE(game::InventoryProbe::deadDropped(Inventory()));
        // The rifle is the backup weapon and cannot be dropped by command, yet the final death
        // takes it as well.
        EXPECT_FALSE(game::WeaponProbe::identity(Slot(1)).haveWeapon);
        engine::Rigidbody* copy = DroppedCopy("AssaultRifle");
        ASSERT_TRUE(copy);
        // The speed is strength divided by mass: 2 / 2 = 1 when standing and 4 / 2 = 2 when moving
        // forward.
        EXPECT_NEAR(HorizontalSpeed(*copy), forward > 0.0f ? 2.0f : 1.0f, 0.05f) << "forward " << forward;
        EXPECT_FALSE(game::WeaponProbe::muzzle(Slot(1))
                         .muzzleFlash->gameObject()
                         ->GetComponent<engine::MeshRenderer>()
                         ->enabled());

        EXPECT_TRUE(UntilInHand(run, 0));
        EXPECT_FALSE(rifle.activeSelf());
        // Once is enough: the hands are not dropped again.
        run.h().Simulate(1.0f);
        EXPECT_EQ(game::InventoryProbe::currentWeapon(Inventory()), 0);
        EXPECT_EQ(run.h().log().Count("ChangeWeapon0"), 1);
    }
}

TEST(PlayerWeapons, DroppingTheLastCountedWeaponLeavesTheHandsEmpty) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    PlayerWeapons& inv = Inventory();
    // The rifle is the backup weapon: never dropped, never counted; the grenade is not counted.
    EXPECT_FALSE(game::WeaponProbe::identity(Slot(1)).droppable);
    // The pistol and the knife are what remains to count, and the number falls by one with each of
    // the two drops below.
    EXPECT_EQ(game::InventoryProbe::totalWeapons(inv), 2);
    inv.StartRoutine(inv.SelectWeapon(2, false, false));
    PastTheStart(run);

    // Read the throw in the frame of the drop, before the body meets anything.
    run.inputSystem().NamedButtonEvent("Drop Weapon", true);
    run.h().Step(1);
    run.inputSystem().NamedButtonEvent("Drop Weapon", false);
    EXPECT_EQ(game::InventoryProbe::totalWeapons(inv), 1);
    ASSERT_TRUE(DroppedCopy("Pistol"));
    // Strength 4 on a mass of 2 gives the speed of 2, twice the throw of a player who dies
    // standing.
    EXPECT_NEAR(HorizontalSpeed(*DroppedCopy("Pistol")), 2.0f, 0.05f) << "standing: strength 4";
    // The next-weapon search picks the replacement, passing over the backup weapon.
    ASSERT_TRUE(UntilInHand(run, 3));
    // The switch to the knife blocks the frame loop for a while, and a drop pressed during that
    // time would be lost.
    PastTheStart(run);

    run.Press("Drop Weapon");
    EXPECT_EQ(game::InventoryProbe::totalWeapons(inv), 0);
    // The rifle is still owned at this point, but the search for a replacement leaves it out. With
    // nothing counted left, it ends at the hands.
    EXPECT_TRUE(UntilInHand(run, 0));
    EXPECT_TRUE(game::WeaponProbe::identity(Slot(1)).haveWeapon);
    // The backup weapon cannot be thrown away.
    inv.StartRoutine(inv.SelectWeapon(1, false, false));
    ASSERT_TRUE(UntilInHand(run, 1));
    PastTheStart(run);
    run.Press("Drop Weapon");
    run.h().Simulate(0.5f);
    EXPECT_TRUE(game::WeaponProbe::identity(Slot(1)).haveWeapon);
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 1);
}

// ---------------------------------------------------------------------------------------------
// The quick throw and the grenade types

TEST(PlayerWeapons, TheGrenadeButtonStartsAQuickThrowOnlyWithAnotherWeaponInHand) {
    for (const bool grenadeInHand : {false, true}) {
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        run.h().prefs().SetInt("SelectedLevel", 3);
        PlayerWeapons& inv = Inventory();
        if (grenadeInHand)
            inv.StartRoutine(inv.SelectWeapon(game::InventoryProbe::grenadeWeapon(inv), true, false));
        PastTheStart(run);
        const int before = game::InventoryProbe::currentWeapon(inv);
        // The setup has already logged its own weapon changes. Clearing them makes the count of
        // zero below speak for the grenade button alone.
        run.h().log().Clear();

        run.input().GrenadeThrow();
        // The press is held as a flag until the frame loop reads it, so it must be seen set before
        // the step. Otherwise finding it cleared afterwards would say nothing.
        ASSERT_TRUE(run.input().grenadeHold);
        run.h().Step(1);
        EXPECT_EQ(game::InventoryProbe::offhandThrowActive(inv), !grenadeInHand);
        EXPECT_EQ(game::InventoryProbe::pullGrenadeState(inv), !grenadeInHand);
        if (grenadeInHand) {
            EXPECT_EQ(run.h().log().CountContaining("ChangeWeapon"), 0);
            continue;
        }
        // The slot in hand is remembered at the start of the throw, since the grenade's own
        // selection overwrites the current index. The return at the end of the test depends on it.
        EXPECT_EQ(game::InventoryProbe::prevWepToGrenIndex(inv), before);
        EXPECT_FALSE(run.input().grenadeHold) << "the selection takes the press";
        EXPECT_TRUE(UntilInHand(run, game::InventoryProbe::grenadeWeapon(inv)));

        // The throwing work ends the wind-up when the button is let go, and reports the release: the
        // next frame returns to the weapon before.
        game::InventoryProbe::pullGrenadeState(inv) = false;
        // The two flags are written by hand in place of a real throw, so this tests the
        // inventory's reaction to the release and not the grenade's timing.
        game::InventoryProbe::grenadeThrownState(inv) = true;
        run.h().Step(1);
        EXPECT_FALSE(game::InventoryProbe::offhandThrowActive(inv));
        EXPECT_FALSE(game::InventoryProbe::pullGrenadeState(inv));
        EXPECT_TRUE(UntilInHand(run, before));
    }
}

// ---------------------------------------------------------------------------------------------
// Audio, the camera and the sun

TEST(PlayerWeapons, WeaponAudioPausesWithTheGameAndTheRootFollowsTheCamera) {
    PlayerRun run;
    const nlohmann::json sun = {{"name", "Sun"},
                                {"transform", {{"rotation", {30, 20, 0}}}},
                                {"components", {{{"type", "Light"}, {"lightType", "Directional"}}}}};
    ASSERT_TRUE(run.Load({.geometry = {Floor(), sun}}));
    PlayerWeapons& inv = Inventory();
    ASSERT_TRUE(game::InventoryProbe::sunLightObj(inv));
    EXPECT_EQ(game::InventoryProbe::sunLightObj(inv)->gameObject()->name(), "Sun");

    engine::AudioSource& loop = *game::InventoryProbe::aSources(inv).at(1);
    // The clip lasts 10 s, far longer than the test lets it run. When it is found silent, the
    // pause must be the cause and not its end.
    loop.clip = PlayerRun::Clip("loop", 10.0f);
    loop.Play();
    engine::Time::SetTimeScale(0.0f);
    // Frames still run at time scale zero, and it takes one of them for the inventory to notice
    // the change and pause its sources. Resuming works the same way.
    run.h().Step(1);
    EXPECT_TRUE(game::InventoryProbe::audioPaused(inv));
    EXPECT_FALSE(loop.isPlaying());
    engine::Time::SetTimeScale(1.0f);
    run.h().Step(1);
    EXPECT_FALSE(game::InventoryProbe::audioPaused(inv));
    EXPECT_TRUE(loop.isPlaying());

    // The player walks first, so that the camera has moved. At the starting point the two
    // positions could match without any following.
    run.Stick(0.0f, 0.6f);
    run.h().Simulate(0.5f);
    const engine::Vector3 d = inv.transform()->position() - run.camera().position();
    EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Content

struct BadInventory {
    const char* what;
    nlohmann::json fields;
    // A part of the error text that must appear, chosen so that it names the offending field.
    const char* says;
};

// GoogleTest finds this function through the parameter's type and prints the short name for a
// failing case, instead of the raw bytes of the struct.
void PrintTo(const BadInventory& c, std::ostream* os) {
    *os << c.what;
}

class InventoryContent : public ::testing::TestWithParam<BadInventory> {};

TEST_P(InventoryContent, IsRefusedWithTheFieldNamed) {
    const BadInventory& c = GetParam();
    PlayerRun run;
    // The key of the override is a path inside the prefab, whereas the values in the parameter are
    // full scene paths that begin with the Player object.
    const nlohmann::json scene = {
        {"objects",
         {{{"prefab", "player/Player"},
           {"name", "Player"},
           {"overrides", {{"CameraRig/MainCamera/WeaponPivot/Weapons/PlayerWeapons", c.fields}}}}}}};
    EXPECT_FALSE(run.h().LoadSceneText(scene.dump()));
    EXPECT_NE(run.h().lastError().find(c.says), std::string::npos) << run.h().lastError();
}

// The overrides are the scene's: they name objects by their scene paths.
const char* kRifle = "Player/CameraRig/MainCamera/WeaponPivot/Weapons/AssaultRifle";
// The Shotgun is under Weapons but fills no slot in the default choice, which makes it a real
// weapon that is still wrong as a grenade.
const char* kShotgun = "Player/CameraRig/MainCamera/WeaponPivot/Weapons/Shotgun";
const char* kPose = "Player/CameraRig/MainCamera/WeaponPivot/Weapons/AssaultRifle/Pose";

// The cases go from list lengths to list contents: too few slots, no grenade, a grenade that is
// not carried, an object without a weapon, and a backup index of 7 where the slots end at 4.
INSTANTIATE_TEST_SUITE_P(
    PlayerWeapons, InventoryContent,
    ::testing::Values(BadInventory{"three_slots", {{"weaponOrder", {kRifle, kRifle, kRifle}}}, "weaponOrder"},
                      BadInventory{"no_grenade", {{"grenadeOrder", nlohmann::json::array()}}, "grenadeOrder"},
                      BadInventory{
                          "grenade_outside_the_slots", {{"grenadeOrder", {kShotgun}}}, "grenadeOrder"},
                      BadInventory{"not_a_weapon", {{"SecWeapons", {kPose}}}, "SecWeapons entry 0"},
                      BadInventory{"backup_outside", {{"backupWeapon", 7}}, "backupWeapon"}));

}  // namespace
