// Reloading: a magazine filled after its time, shells inserted step by step and cut short by firing,
// the automatic reload of an empty magazine and what holds it back, the reload command's refusals,
// sprinting off during a magazine change, and the ammunition pickup.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/weapons/ammo_pickup.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using game::WeaponBehavior;
using test::WeaponRun;

// Plays reloads on a simulated weapon and checks the round counts, the reserve and the reloading
// flag at chosen moments. Each test loads a fresh WeaponRun, sets the magazine group through
// WeaponProbe, acts by key, trigger or stick, and then advances the simulation to just before or
// just after the moment of interest. The flag read here sits with the player's aim and not in the
// weapon's magazine group, so the tests check it separately from the counts.
bool Reloading(WeaponRun& run) {
    return run.run().aim().reloading;
}

// The magazine takes 30, so 25 rounds are missing, but the reserve holds only 20. The reserve sets
// the limit: 5 + 20 = 25 rounds loaded and none left over.
TEST(MagazineReload, FillsFromTheReserveAfterReloadTime) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::magazine(g).bulletsLeft = 5;
        game::WeaponProbe::magazine(g).ammo = 20;
        game::WeaponProbe::magazine(g).reloadTime = 1.0f;
    }));
    WeaponBehavior& gun = run.gun();
    run.run().Press("Reload");
    EXPECT_TRUE(Reloading(run));
    EXPECT_FALSE(game::WeaponProbe::magazine(gun).sprintReloadState)
        << "standing, the weapon's ready pose clears the sprint mark";
    // The two waits straddle reloadTime: 0.8 s is short of 1.0 s, and 0.8 + 0.3 = 1.1 s is past
    // it.
    run.h().Simulate(0.8f);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 5) << "nothing goes in before the time";
    EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 20);
    run.h().Simulate(0.3f);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 25);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 0);
    EXPECT_FALSE(Reloading(run));
}

// One round goes in per step. The counts run from 6 loaded and 10 in reserve to 7 and 9 on the key
// press, then to 8 and 8 one reloadTime later.
TEST(ShellReload, TheFirstShellGoesInAtOnceAndTheLastClosesTheReload) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::magazine(g).bulletsPerClip = 8;
        game::WeaponProbe::magazine(g).bulletsToReload = 1;
        game::WeaponProbe::magazine(g).bulletsLeft = 6;
        game::WeaponProbe::magazine(g).ammo = 10;
        game::WeaponProbe::magazine(g).reloadTime = 0.5f;
    }));
    WeaponBehavior& gun = run.gun();
    run.run().Press("Reload");
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 7);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 9);
    EXPECT_TRUE(Reloading(run));
    // At 0.4 s the second step, due at 0.5 s, has not come yet; the next wait brings the total to
    // 0.55 s and takes in that step.
    run.h().Simulate(0.4f);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 7);
    EXPECT_TRUE(Reloading(run));
    run.h().Simulate(0.15f);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 8);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 8);
    EXPECT_FALSE(Reloading(run)) << "the flag clears with the closing shell";
    EXPECT_GT(game::WeaponProbe::magazine(gun).reloadLastStartTime, 0.0f);
    // The last pending step finds the magazine full and ends the reload for good.
    run.h().Simulate(0.6f);
    // The step counter is back at zero, and the unchanged reserve shows that the final step took
    // no ninth round.
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsReloaded, 0);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 8);
}

// The reload needs seven shells to go from 1 to 8, so there are plenty of steps left to abandon
// when the trigger is pulled.
TEST(ShellReload, FiringDuringTheReloadAbandonsTheRemainingSteps) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::magazine(g).bulletsPerClip = 8;
        game::WeaponProbe::magazine(g).bulletsToReload = 1;
        game::WeaponProbe::magazine(g).bulletsLeft = 1;
        game::WeaponProbe::magazine(g).ammo = 10;
        game::WeaponProbe::magazine(g).reloadTime = 0.3f;
        // In semi-automatic mode a held trigger gives one shot, so the magazine stays above zero
        // and the automatic reload does not come in to blur the result.
        game::WeaponProbe::cadence(g).semiAuto = true;
    }));
    WeaponBehavior& gun = run.gun();
    run.run().Press("Reload");
    run.h().Simulate(0.35f);  // two shells in
    // One shell went in on the press and one at 0.3 s, which makes 1 + 2 = 3. The next would be
    // due at 0.6 s.
    ASSERT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 3);
    run.HoldFire(true);
    // The wait has two ways out. A count below 3 means the shot was fired; a count above 4 means
    // the shells kept going in, and that fails the check on left instead of using up all 120
    // steps.
    ASSERT_TRUE(run.h().StepUntil(
        [&] {
            return game::WeaponProbe::magazine(gun).bulletsLeft < 3 ||
                   game::WeaponProbe::magazine(gun).bulletsLeft > 4;
        },
        120));
    // Both counts are taken after the shot and serve as the baseline for the later comparison.
    const int left = game::WeaponProbe::magazine(gun).bulletsLeft;
    const int reserve = game::WeaponProbe::magazine(gun).ammo;
    EXPECT_LE(left, 3) << "the shot went off";
    EXPECT_FALSE(Reloading(run));
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsReloaded, 0);
    run.HoldFire(false);
    // 1.5 s is five times reloadTime, so a step that was still pending would show up in the
    // counts. The trigger is released first so that no further shot can change them.
    run.h().Simulate(1.5f);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, left) << "no shell goes in after the shot";
    EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, reserve);
}

TEST(AutomaticReload, AnEmptyMagazineReloadsByItselfUnlessSomethingHoldsItBack) {
    struct Case {
        const char* name;
        // Applied after the last round is fired and before fireRate has passed, so the obstacle is
        // in place by the time the automatic reload becomes due.
        std::function<void(WeaponRun&)> hold;
        bool reloads;
    };
    const Case cases[] = {
        {"nothing in the way", [](WeaponRun&) {}, true},
        {"a weapon switch under way",
         [](WeaponRun& r) {
             // The switch is staged by hand: the time stamp and the flag are set together, so it
             // looks as if it had begun at this moment.
             game::InventoryProbe::switchTime(r.run().inventory()) = engine::Time::time();
             game::InventoryProbe::switching(r.run().inventory()) = true;
         },
         false},
        {"still drawing",
         [](WeaponRun& r) { game::WeaponProbe::cadence(r.gun()).startTime = engine::Time::time(); }, false},
        {"lowered", [](WeaponRun& r) { r.run().Stick(0.0f, 1.0f); }, false},
        {"lowered, reloading while sprinting allowed",
         [](WeaponRun& r) {
             // The stick is pushed forward just as in the case before; sprintReload is the only
             // difference, so it alone accounts for the opposite result.
             r.run().Stick(0.0f, 1.0f);
             r.run().walker().sprint.sprintReload = true;
         },
         true},
        {"no reserve", [](WeaponRun& r) { game::WeaponProbe::magazine(r.gun()).ammo = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case keeps a held stick, a staged switch or an emptied reserve from
        // leaking into the next one.
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
            // A single round lets one shot empty the magazine. With 40 in reserve a full reload
            // then takes 30 and leaves 10, the numbers checked at the end.
            game::WeaponProbe::magazine(g).bulletsLeft = 1;
            game::WeaponProbe::magazine(g).ammo = 40;
            game::WeaponProbe::cadence(g).fireRate = 0.2f;
            game::WeaponProbe::magazine(g).reloadTime = 0.5f;
            game::WeaponProbe::cadence(g).semiAuto = true;
        }));
        run.HoldFire(true);
        run.h().Step(2);
        run.HoldFire(false);
        // Everything after this depends on an empty magazine, so the case stops here if the shot
        // did not go off.
        ASSERT_EQ(game::WeaponProbe::magazine(run.gun()).bulletsLeft, 0);
        c.hold(run);
        run.h().Step(6);
        EXPECT_FALSE(Reloading(run)) << "not within fireRate of the shot";
        // Together with the six steps before it, this wait carries the time since the shot past
        // the 0.2 s of fireRate.
        run.h().Simulate(0.2f);
        EXPECT_EQ(Reloading(run), c.reloads);
        if (c.reloads) {
            // 0.6 s outlasts the reloadTime of 0.5 s, so the rounds must be in by now.
            run.h().Simulate(0.6f);
            EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).bulletsLeft, 30);
            EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).ammo, 10);
        }
    }
}

// Each case adds one reason to refuse the command. The magazine starts at 10 of 30, so there is
// room for more rounds, and since it is not empty no automatic reload can raise the flag instead.
TEST(ReloadCommand, IsIgnoredWhenThereIsNothingToDoOrTheTriggerIsBusy) {
    struct Case {
        const char* name;
        std::function<void(WeaponRun&)> set;
    };
    const Case cases[] = {
        {"fire held", [](WeaponRun& r) { r.HoldFire(true); }},
        {"within fireRate of the last shot",
         [](WeaponRun& r) { game::WeaponProbe::cadence(r.gun()).shootStartTime = engine::Time::time(); }},
        {"magazine full", [](WeaponRun& r) { game::WeaponProbe::magazine(r.gun()).bulletsLeft = 30; }},
        {"reserve empty", [](WeaponRun& r) { game::WeaponProbe::magazine(r.gun()).ammo = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
            game::WeaponProbe::magazine(g).bulletsLeft = 10;
            game::WeaponProbe::cadence(g).fireRate = 5.0f;  // a held trigger cannot fire in the test's time
        }));
        // The second case stamps shootStartTime with the current time, and the press follows at
        // once, well inside these five seconds.
        game::WeaponProbe::cadence(run.gun()).fireRate = 5.0f;
        c.set(run);
        // startTime and readyTimeAmt work as a pair: drawing is made to begin now and to last ten
        // seconds, far longer than the test runs.
        game::WeaponProbe::cadence(run.gun()).startTime = engine::Time::time();
        game::WeaponProbe::cadence(run.gun()).readyTimeAmt = 10.0f;  // nor can the trigger empty the magazine
        run.run().Press("Reload");
        EXPECT_FALSE(Reloading(run));
        // A refused press must leave the sprint mark alone as well as the reloading flag.
        EXPECT_FALSE(game::WeaponProbe::magazine(run.gun()).sprintReloadState);
    }
}

TEST(SprintDuringReload, BeforeHalfwayTheChangeIsTakenBackAfterHalfwayItIsFinished) {
    struct Case {
        const char* name;
        float reloadTime;
        float sprintAfter;
        bool filled;
    };
    // Halfway is 3.0 s for the early case, which sprints at once, and 0.8 s for the late one,
    // which sprints after 0.9 s. The late case still has 0.7 s of its 1.6 s left, enough for the
    // sprint to end the reload before its time does.
    for (const Case c : {Case{"early", 6.0f, 0.0f, false}, Case{"late", 1.6f, 0.9f, true}}) {
        SCOPED_TRACE(c.name);
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [&](WeaponBehavior& g) {
            game::WeaponProbe::magazine(g).bulletsLeft = 0;
            game::WeaponProbe::magazine(g).ammo = 20;
            game::WeaponProbe::magazine(g).reloadTime = c.reloadTime;
        }));
        WeaponBehavior& gun = run.gun();
        // No key is pressed: the magazine is empty, so the reload starts by itself. Sprinting has
        // to wait for it, or the lowered weapon would hold it back.
        ASSERT_TRUE(run.h().StepUntil([&] { return Reloading(run); }, 30));
        const float started = engine::Time::time();
        run.h().Simulate(c.sprintAfter);
        run.run().Stick(0.0f, 1.0f);
        // The flag drops both when a reload is cut short and when it runs its full time, so the
        // elapsed time is needed to tell the two apart.
        ASSERT_TRUE(run.h().StepUntil([&] { return !Reloading(run); }, 600));
        const float cancelled = engine::Time::time() - started;
        ASSERT_LT(cancelled, c.reloadTime) << "the sprint ended the reload, not its time";
        // Checks the staging itself: the cut must fall on the side of halfway that the case is
        // meant to cover, or the counts below would prove nothing.
        EXPECT_EQ(cancelled > 0.5f * c.reloadTime, c.filled);
        if (c.filled) {
            // The finished change moves the whole reserve, 0 + 20 = 20, since 20 rounds fit into a
            // magazine of 30.
            EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 20);
            EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 0);
            EXPECT_TRUE(game::WeaponProbe::magazine(gun).sprintReloadState);
        } else {
            EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 0);
            EXPECT_EQ(game::WeaponProbe::magazine(gun).ammo, 20) << "the reserve is untouched";
        }
        run.run().Stick(0.0f, 0.0f);
    }
}

TEST(AmmoPickup, AddsUpToTheLimitRefusesWhenFullAndHandsOverAThrownWeapon) {
    WeaponRun run;
    ASSERT_TRUE(run.Load());
    game::PlayerWeapons& inv = run.run().inventory();
    // The pickup feeds the inventory's thrown weapon (the first of its grenade list).
    ASSERT_FALSE(game::InventoryProbe::grenadeOrder(inv).empty());
    WeaponBehavior& grenade = *game::InventoryProbe::grenadeOrder(inv)[0]->GetComponent<WeaponBehavior>();
    // The weapon starts out not owned and without ammunition, so both the handover and the count
    // must come from the pickup.
    game::WeaponProbe::identity(grenade).haveWeapon = false;
    game::WeaponProbe::magazine(grenade).ammo = 0;
    game::WeaponProbe::magazine(grenade).maxAmmo = 4;
    // The inventory refuses to select a weapon that is not cycle-selectable outside a quick throw.
    game::WeaponProbe::identity(grenade).cycleSelect = true;

    engine::GameObject* box = engine::GameObject::Create("AmmoBox");
    // The box stays inactive while its fields are filled in, and is activated and stepped once
    // before its first use.
    box->SetActive(false);
    auto* pickup = box->AddComponent<game::AmmoPickup>();
    pickup->weaponNumber = game::WeaponProbe::identity(grenade).weaponNumber;
    pickup->ammoToAdd = 3;
    // Keeping the box after use lets the same pickup be tried three times in a row.
    pickup->removeOnUse = false;
    pickup->pickupSound = test::PlayerRun::Clip("pickup", 0.05f);
    pickup->fullSound = test::PlayerRun::Clip("full", 0.05f);
    box->SetActive(true);
    run.h().Step(1);

    pickup->PickUpItem();
    EXPECT_EQ(game::WeaponProbe::magazine(grenade).ammo, 3);
    EXPECT_TRUE(game::WeaponProbe::identity(grenade).haveWeapon);
    // 3 + 3 would be 6, so the count is cut to the limit of 4. One round still went in, which
    // makes this a use and not a refusal.
    pickup->PickUpItem();
    EXPECT_EQ(game::WeaponProbe::magazine(grenade).ammo, 4) << "never above maxAmmo";
    pickup->PickUpItem();
    EXPECT_EQ(game::WeaponProbe::magazine(grenade).ammo, 4);
    // Two pickups added something and the third found the weapon full, hence two pickup sounds and
    // one refusal sound.
    EXPECT_EQ(run.PlayedAt(pickup->pickupSound), 2);
    EXPECT_EQ(run.PlayedAt(pickup->fullSound), 1);
    EXPECT_TRUE(box->activeSelf());
    run.h().Simulate(1.0f);
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), game::WeaponProbe::identity(grenade).weaponNumber)
        << "the thrown weapon was selected";

    pickup->removeOnUse = true;
    // Emptied again because a full weapon refuses the pickup, and a refused box is not used up.
    game::WeaponProbe::magazine(grenade).ammo = 0;
    pickup->PickUpItem();
    run.h().Step(1);
    EXPECT_FALSE(run.h().world().FindByPath("AmmoBox")) << "a used pickup that is not pooled is destroyed";
}

}  // namespace
