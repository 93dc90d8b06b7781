// Firing: the cadence on the audio clock at any frame rate, the fire modes, pellets and their spread,
// hits on the world and its damageable objects, shots into water, empty and thrown weapons, shells,
// the view climb, and the HUD figures written every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/common/events.h"
#include "game/player/smooth_mouse_look.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/explosive_object.h"
#include "game/weapons/reconfigure_prefab.h"
#include "game/weapons/shell_ejection.h"
#include "game/world/apple_fall.h"
#include "game/world/breakable_object.h"
#include "game/world/mine_explosion.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace test {

// Hears the shots the weapons report, as the NPCs do.
class ShotEar : public engine::Behaviour {
    CS_TYPE(ShotEar)
public:
    std::vector<game::ShotFired> heard;

    // Subscribing is a separate call because adding the component doesn't do it. The ear itself is
    // the subscription key, and OnDestroy hands the same key back, so no callback is left pointing
    // at a destroyed ear.
    void Listen() {
        game::Events().shotFired.Subscribe(
            this, [](ShotEar& ear, const game::ShotFired& shot) { ear.heard.push_back(shot); });
    }
    void OnDestroy() override { game::Events().shotFired.Unsubscribe(this); }
};
CS_DEFINE_TYPE(ShotEar, engine::Behaviour)
void ShotEar::Reflect(engine::TypeBuilder<ShotEar>&) {}

}  // namespace test

namespace {

using engine::Vector3;
using game::WeaponBehavior;
using nlohmann::json;
using test::Target;
using test::WeaponRun;

// A target `z` ahead of the eye with a component on it.
json With(json target, json component) {
    // The target arrives by value, so the caller's JSON is untouched and calls can be nested: the
    // apple below gets its Rigidbody first and its AppleFall after it.
    target["components"].push_back(std::move(component));
    return target;
}

// Steps `frames` frames and records the audio-clock slot of every shot (a bullet leaving the
// magazine), checking that each shot takes exactly one bullet.
std::vector<double> RecordShots(WeaponRun& run, int frames) {
    std::vector<double> slots;
    // Shots are found by comparing the count after each frame with the one before, so a reload
    // during the recording would show as a negative difference and fail the check. Callers need a
    // magazine that outlasts the run.
    int before = game::WeaponProbe::magazine(run.gun()).bulletsLeft;
    for (int i = 0; i < frames; ++i) {
        run.h().Step(1);
        const int now = game::WeaponProbe::magazine(run.gun()).bulletsLeft;
        if (now != before) {
            EXPECT_EQ(before - now, 1) << "a frame took more than one bullet";
            // The slot is read from the weapon, not from the clock after the step, because the
            // clock moves in whole frames and would blur the spacing that the caller checks to a
            // nanosecond.
            slots.push_back(game::WeaponProbe::cadence(run.gun()).lastFireTime);
        }
        before = now;
    }
    return slots;
}

class Cadence : public ::testing::TestWithParam<int> {};

TEST_P(Cadence, HeldFireFollowsTheAudioClockAndRestartsAtOnceAfterAPause) {
    const int fps = GetParam();
    // The run gets its frame length here, so the same one-second test runs with frames of about
    // 33, 17 or 7 ms.
    WeaponRun run(1.0f / static_cast<float>(fps));
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::cadence(g).fireRate = 0.097f;
        game::WeaponProbe::magazine(g).bulletsPerClip = 100;
        game::WeaponProbe::magazine(g).bulletsToReload = 100;
        // At one shot per 0.097 s, a second uses about 11 bullets, so 100 keeps any reload out of
        // the recording.
        game::WeaponProbe::magazine(g).bulletsLeft = 100;
    }));
    WeaponBehavior& gun = run.gun();

    run.HoldFire(true);
    const std::vector<double> slots = RecordShots(run, fps);  // one second
    ASSERT_GE(slots.size(), 10u);
    // The interval must be the float widened to double. The float nearest 0.097 is about 2.9e-9
    // away from the double 0.097, which is more than the 1e-9 tolerance below.
    const double rate = static_cast<double>(0.097f);
    for (size_t i = 1; i < slots.size(); ++i)
        EXPECT_NEAR(slots[i] - slots[i - 1], rate, 1e-9) << "shot " << i << " at " << fps << " fps";
    // Every slot is released at most one frame late, and never earlier than the scheduling lead.
    EXPECT_NEAR(slots.back(), engine::Time::audioTime(), 0.097 + 1.0 / fps);

    run.HoldFire(false);
    // Half a second is about five intervals, so the next slot left over from the first string is
    // well in the past when the trigger is pulled again.
    run.h().Simulate(0.5f);
    const int before = game::WeaponProbe::magazine(gun).bulletsLeft;
    // The clock is read before the press, so it marks the latest moment of the pause. A string
    // continued from the old slot would lie up to half a second before it.
    const double pauseEnd = engine::Time::audioTime();
    run.HoldFire(true);
    run.h().Step(1);
    // Exactly one bullet also means that the roughly five slots that went by in the pause are not
    // made up in a rush.
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, before - 1)
        << "the first shot after a pause starts in the first frame";
    EXPECT_NEAR(game::WeaponProbe::cadence(gun).lastFireTime, pauseEnd, 1.0 / fps + 1e-6)
        << "the new string starts from the clock";
    // From the restarted shot the schedule runs on by one exact interval, not from the end of the
    // frame that released it.
    EXPECT_NEAR(game::WeaponProbe::cadence(gun).nextFireTime - game::WeaponProbe::cadence(gun).lastFireTime,
                rate, 1e-9);
}

// Each of these frames is shorter than the 0.097 s interval, so at most one slot falls due per
// frame. RecordShots depends on that when it expects single bullets.
INSTANTIATE_TEST_SUITE_P(FrameRates, Cadence, ::testing::Values(30, 60, 144));

TEST(FireModes, SemiFiresOncePerPressAndABurstStopsAtItsCountEvenWithFireHeld) {
    struct Case {
        const char* name;
        bool semi, burst;
        int perPress;
    };
    for (const Case c : {Case{"semi-automatic", true, false, 1}, Case{"3-shot burst", false, true, 3}}) {
        SCOPED_TRACE(c.name);
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [&](WeaponBehavior& g) {
            game::WeaponProbe::cadence(g).semiAuto = c.semi;
            game::WeaponProbe::cadence(g).burstFire = c.burst;
            // The burst length is set in both cases. The semi-automatic case still expects one
            // bullet, so the count must not matter while burstFire is off.
            game::WeaponProbe::cadence(g).burstShots = 3;
            game::WeaponProbe::cadence(g).fireRate = 0.1f;
        }));
        const int start = game::WeaponProbe::magazine(run.gun()).bulletsLeft;
        run.HoldFire(true);
        // At 0.1 s a shot, 1.5 s would let about 15 automatic shots through, so a count of 1 or 3
        // shows that the mode stopped the fire and not the end of the hold.
        run.h().Simulate(1.5f);
        EXPECT_EQ(start - game::WeaponProbe::magazine(run.gun()).bulletsLeft, c.perPress);
        run.HoldFire(false);
        // The weapon has to run at least one frame with the trigger up, or the second hold would
        // look like a continuation of the first.
        run.h().Step(2);
        run.HoldFire(true);
        run.h().Simulate(1.5f);
        // The count is still taken from the start, so the two presses add up: 2 bullets in
        // semi-automatic, 6 in bursts.
        EXPECT_EQ(start - game::WeaponProbe::magazine(run.gun()).bulletsLeft, 2 * c.perPress);
    }
}

TEST(FireModes, ABurstCutShortByAReloadIsAbandoned) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::cadence(g).burstFire = true;
        game::WeaponProbe::cadence(g).burstShots = 5;
        game::WeaponProbe::cadence(g).fireRate = 0.1f;
        // Two bullets against a burst of five: the magazine runs dry with three shots of the burst
        // outstanding.
        game::WeaponProbe::magazine(g).bulletsLeft = 2;
    }));
    run.HoldFire(true);
    // Half a second is enough for all five shots at 0.1 s each, so what ends the burst is the
    // empty magazine.
    run.h().Simulate(0.5f);
    run.HoldFire(false);
    EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).bulletsLeft, 0);
    // Both the running flag and the shot counter must be cleared. If either survived the reload,
    // the next burst could start part-way through.
    EXPECT_FALSE(game::WeaponProbe::cadence(run.gun()).burstState);
    EXPECT_EQ(game::WeaponProbe::cadence(run.gun()).burstShotsFired, 0);
    // The automatic reload fills the magazine; the old burst does not resume.
    run.h().Simulate(2.5f);
    // A resumed burst would have fired its three outstanding shots from the new magazine and left
    // 27 instead of 30.
    EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).bulletsLeft, 30);
}

TEST(Spread, PelletDirectionsStayInsideTheirConeAndFillIt) {
    struct Case {
        const char* name;
        bool zoomed, crouched, selectableSemi;
        float factor;  // of shotSpread
    };
    // With a shotSpread of 0.06 the limits come to 0.06, 0.045, 0.02, 0.012 and 0.03. Aiming with
    // a selectable semi-automatic has a factor of its own: 0.2, not the product of 1/3 and 1/2.
    const Case cases[] = {{"hip", false, false, false, 1.0f},
                          {"crouched", false, true, false, 0.75f},
                          {"aimed", true, false, false, 1.0f / 3.0f},
                          {"aimed, selectable semi", true, false, true, 0.2f},
                          {"selectable semi", false, false, true, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [&](WeaponBehavior& g) {
            game::WeaponProbe::recoil(g).shotSpread = 0.06f;
            game::WeaponProbe::cadence(g).fireModeSelectable = c.selectableSemi;
            game::WeaponProbe::cadence(g).semiAuto = c.selectableSemi;
        }));
        // Zoom and crouch belong to the player and the walker, not to the weapon, so they are set
        // once the run is loaded. No frame is stepped afterwards that could change them.
        game::FPSPlayerProbe::zoomed(run.run().player()) = c.zoomed;
        run.run().walker().posture.crouched = c.crouched;
        WeaponBehavior& gun = run.gun();
        const float limit = 0.06f * c.factor;
        float maxX = 0.0f, maxY = 0.0f, sumX = 0.0f;
        constexpr int kPellets = 4000;
        for (int i = 0; i < kPellets; ++i) {
            // In the gun's own space the offsets sideways and up can be read straight off x and y,
            // whichever way the gun points.
            const Vector3 local = gun.transform()->InverseTransformDirection(gun.SprayDirection());
            // The forward part stays 1 because the offsets are added without normalising. A
            // normalised direction with 0.06 on both axes would have z near 0.996 and fail here.
            ASSERT_NEAR(local.z, 1.0f, 1e-4f);
            ASSERT_LE(std::fabs(local.x), limit + 1e-5f);
            ASSERT_LE(std::fabs(local.y), limit + 1e-5f);
            maxX = std::max(maxX, std::fabs(local.x));
            maxY = std::max(maxY, std::fabs(local.y));
            sumX += local.x;
        }
        // If the draws are even over the range, each has a 2% chance of landing beyond 0.98 of the
        // limit, so 4000 pellets practically cannot all miss it. Together with the upper bound
        // this pins the size of the spread from both sides.
        EXPECT_GT(maxX, 0.98f * limit);
        EXPECT_GT(maxY, 0.98f * limit);
        // For an even spread the mean of 4000 draws strays by about 0.009 of the limit, so 0.05
        // leaves more than five standard deviations before chance alone fails the test.
        EXPECT_LT(std::fabs(sumX / kPellets), 0.05f * limit) << "the spread is centred";
        // SprayDirection leaves the amount it used in shotSpreadAmt, so the factor can be checked
        // exactly here and not only through samples.
        EXPECT_NEAR(game::WeaponProbe::recoil(gun).shotSpreadAmt, limit, 1e-6f);
    }
}

TEST(Spread, LongStringsGrowTheSpreadWithRecoilIncrease) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::recoil(g).shotSpread = 0.02f;
        game::WeaponProbe::recoil(g).useRecoilIncrease = true;
        game::WeaponProbe::recoil(g).shotsBeforeRecoil = 4;
        game::WeaponProbe::recoil(g).aimDirRecoilIncrease = 2.0f;
    }));
    WeaponBehavior& gun = run.gun();
    // The largest of 2000 sideways offsets comes close to the limit from below, which is why the
    // results are compared with a small tolerance.
    auto widest = [&] {
        float m = 0.0f;
        for (int i = 0; i < 2000; ++i)
            m = std::max(m, std::fabs(gun.transform()->InverseTransformDirection(gun.SprayDirection()).x));
        return m;
    };
    // The string length is written by hand and no frame runs before it is read, so nothing resets
    // it. Two is still under shotsBeforeRecoil, and the spread grows only by the fixed 1.2, to
    // 0.024.
    game::WeaponProbe::recoil(gun).bulletsJustFired = 2;
    EXPECT_NEAR(widest(), 1.2f * 0.02f, 0.001f);
    game::WeaponProbe::recoil(gun).bulletsJustFired = 12;  // (12 + 1 - 4)^(1.2 / 2) = 9^0.6
    // 9^0.6 is about 3.74, so the spread reaches about 0.075. The divisor 2 in the exponent is
    // aimDirRecoilIncrease, so a larger value there makes the growth gentler.
    EXPECT_NEAR(widest(), std::pow(9.0f, 0.6f) * 0.02f, 0.002f);
}

TEST(Pellets, AShotgunBlastDamagesOncePerPelletButShowsOneFleshImpact) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({With(Target("Brute", {0, 1.8f, 8}, "Flesh", 1), {{"type", "BreakableObject"}})},
                         [](WeaponBehavior& g) {
                             game::WeaponProbe::projectiles(g).projectileCount = 8;
                             // At 8 m a spread of 0.03 moves a pellet by at most about 0.24 m on
                             // each axis, which keeps all eight on the target.
                             game::WeaponProbe::recoil(g).shotSpread = 0.03f;
                             game::WeaponProbe::cadence(g).semiAuto = true;
                             game::WeaponProbe::impact(g).damage = 10;
                         }));
    run.HoldFire(true);
    run.h().Step(2);
    run.HoldFire(false);
    auto* brute = run.Obj("Brute").GetComponent<game::BreakableObject>();
    // Eight separate hits of 10 take 80 from the 150 hit points and leave 70. One merged hit would
    // leave 140.
    EXPECT_FLOAT_EQ(brute->hitPoints, 150.0f - 8 * 10.0f);
    EXPECT_EQ(run.PlayedAt(run.Sound("Flesh")), 1);
    // The effect sits on the near face, a quarter of a metre before the target's centre at z = 8.
    EXPECT_NEAR(run.Effect("Flesh").transform()->position().z, 7.75f, 0.01f);
    EXPECT_EQ(run.ActiveMarks(), 0) << "no marks on flesh";
    EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).bulletsLeft, 29) << "eight pellets are one bullet";
}

TEST(Hits, EachKindOfWorldObjectTakesTheHitItsLayerCallsFor) {
    // The targets are 2 wide and stand 3 apart, which leaves a gap of 1 between neighbours, so
    // each ray can meet only the target it is meant for.
    const Vector3 kSmall(2.0f, 2.0f, 0.5f);
    WeaponRun run;
    ASSERT_TRUE(run.Load(
        {With(Target("Crate", {-6, 2, 10}, "Wood", 1, kSmall), {{"type", "BreakableObject"}}),
         With(Target("CrateOnWorldLayer", {-3, 2, 10}, "Wood", 0, kSmall), {{"type", "BreakableObject"}}),
         With(Target("Barrel", {0, 2, 10}, "Metal", 0, kSmall), {{"type", "ExplosiveObject"}}),
         With(Target("Mine", {3, 2, 10}, "Metal", 0, kSmall), {{"type", "MineExplosion"}}),
         With(
             With(Target("Apple", {6, 2, 10}, "", 0, kSmall), {{"type", "Rigidbody"}, {"useGravity", false}}),
             {{"type", "AppleFall"}}),
         With(Target("Ball", {9, 2, 10}, "", 0, kSmall), {{"type", "Rigidbody"}, {"mass", 1.0}})},
        [](WeaponBehavior& g) { game::WeaponProbe::impact(g).damage = 25; }));
    WeaponBehavior& gun = run.gun();
    // Casts a ray from 3 in front of the target's centre and passes the result straight to
    // HitObject, so aim, spread and cadence play no part. It returns whether the hit was marked
    // for the player.
    auto shoot = [&](const char* name) {
        const Vector3 at = run.Obj(name).transform()->position();
        engine::RaycastHit hit;
        EXPECT_TRUE(engine::Physics::Raycast(at - Vector3(0, 0, 3), Vector3(0, 0, 1), hit, 5.0f)) << name;
        // The mark is a time stamp. Setting it below zero first lets the check after the hit tell
        // a fresh stamp from one left by the previous target.
        game::FPSPlayerProbe::hitTime(run.run().player()) = -10.0f;
        gun.HitObject(hit, Vector3(0, 0, 1), false);
        return game::FPSPlayerProbe::hitTime(run.run().player()) > 0.0f;
    };
    EXPECT_TRUE(shoot("Crate"));
    // The crates start with 150 hit points and the barrel with 100, so a single hit of 25 leaves
    // 125 and 75. A hit applied twice would show at once.
    EXPECT_FLOAT_EQ(run.Obj("Crate").GetComponent<game::BreakableObject>()->hitPoints, 125.0f);
    EXPECT_TRUE(shoot("CrateOnWorldLayer"));
    EXPECT_FLOAT_EQ(run.Obj("CrateOnWorldLayer").GetComponent<game::BreakableObject>()->hitPoints, 125.0f);
    EXPECT_TRUE(shoot("Barrel"));
    EXPECT_FLOAT_EQ(run.Obj("Barrel").GetComponent<game::ExplosiveObject>()->hitPoints, 75.0f);
    EXPECT_TRUE(shoot("Mine"));
    EXPECT_TRUE(run.Obj("Mine").GetComponent<game::MineExplosion>()->detonated);
    EXPECT_TRUE(shoot("Apple"));
    EXPECT_TRUE(run.Obj("Apple").GetComponent<game::AppleFall>()->falling());
    EXPECT_FALSE(shoot("Ball")) << "a plain body marks no hit";
    // The push acts on the rigid body through the physics, so a few frames must run before its
    // velocity can be read.
    run.h().Step(3);
    EXPECT_GT(run.Obj("Ball").GetComponent<engine::Rigidbody>()->velocity().z, 0.5f)
        << "pushed along the shot";
    // Every surface hit showed its effect; the wood and metal ones left marks.
    EXPECT_EQ(run.PlayedAt(run.Sound("Wood")), 2);
    EXPECT_GE(run.ActiveMarks(), 5);
}

TEST(Hits, AShotIntoWaterHitsWhatIsBelowWithoutASecondEffect) {
    WeaponRun run;
    ASSERT_TRUE(run.Load(
        {Target("Pond", {0, 1.8f, 5}, "Water", 18, {6, 6, 0.2f}),
         With(Target("SunkenCrate", {0, 1.8f, 9}, "Wood", 1), {{"type", "BreakableObject"}})},
        [](WeaponBehavior& g) {
            game::WeaponProbe::cadence(g).semiAuto = true;
            // Clearing bit 11 takes layer 11 out of what a bullet can hit. The other bits stay as
            // the default has them, including the one for layer 18, where the pond is.
            game::WeaponProbe::impact(g).bulletMask = engine::Physics::kDefaultRaycastLayers & ~(1 << 11);
        }));
    run.HoldFire(true);
    run.h().Step(2);
    // The pond and the crate lie on the same line from the eye, at z = 5 and z = 9. One loss of 10
    // from 150 shows that the shot went on through the water and hit the crate once.
    EXPECT_FLOAT_EQ(run.Obj("SunkenCrate").GetComponent<game::BreakableObject>()->hitPoints, 140.0f);
    EXPECT_EQ(run.PlayedAt(run.Sound("Water")), 1);
    EXPECT_EQ(run.PlayedAt(run.Sound("Wood")), 0) << "the hit under water shows nothing";
    EXPECT_EQ(run.ActiveMarks(), 0) << "water takes no mark, and the second hit leaves none";
}

TEST(EmptyGun, ClicksOncePerPressAndAsksTheMissionForTheNextWeapon) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::magazine(g).bulletsLeft = 0;
        // The reserve must be empty as well, otherwise the automatic reload would fill the
        // magazine and there would be no dry click.
        game::WeaponProbe::magazine(g).ammo = 0;
    }));
    WeaponBehavior& gun = run.gun();
    run.HoldFire(true);
    run.h().Step(1);
    EXPECT_TRUE(game::WeaponProbe::otherfx(gun)->isPlaying()) << "the dry click";
    // The flag is true while a click is armed and turns false once the click has sounded, so it is
    // the press that spends it and the release that sets it again.
    EXPECT_FALSE(game::WeaponProbe::cadence(gun).cantFireState) << "the press has spent its click";
    // The text must match the logged string letter for letter, odd spelling included.
    EXPECT_TRUE(run.h().log().Contains("OutoffAmmoo"));
    run.h().Simulate(0.3f);
    EXPECT_FALSE(game::WeaponProbe::cadence(gun).cantFireState) << "holding on does not arm another click";
    run.HoldFire(false);
    run.h().Step(1);
    EXPECT_TRUE(game::WeaponProbe::cadence(gun).cantFireState) << "releasing arms the next click";
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 0);
}

TEST(ThrownWeapon, EachThrowSpendsReserveLaunchesFromThePoolAndTheLastLowersTheHand) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        // With doReload off the weapon has no magazine to refill and each throw comes straight out
        // of ammo.
        game::WeaponProbe::magazine(g).doReload = false;
        game::WeaponProbe::magazine(g).ammo = 2;
        game::WeaponProbe::cadence(g).fireRate = 0.5f;
        game::WeaponProbe::projectiles(g).projectilePoolIndex = test::kProjectileEntry;
        game::WeaponProbe::projectiles(g).projectileForce = 8.0f;
    }));
    run.HoldFire(true);
    // At 0.5 s a throw, 1.2 s has room for a third throw at about 1.0 s. The empty reserve has to
    // refuse it, which is why the log counts below are exact.
    run.h().Simulate(1.2f);
    run.HoldFire(false);
    EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).ammo, 0);
    EXPECT_EQ(run.h().log().Count("ammo decrement"), 2);
    EXPECT_EQ(run.h().log().Count("buy more grenade ?"), 1);
    EXPECT_TRUE(run.run().walker().surroundings.hideWeapon);
    // The weapon keeps a handle to the last projectile it launched, so this is the second grenade,
    // which has been in the air for over half a second.
    engine::GameObject* grenade = game::WeaponProbe::projectiles(run.gun()).projectile.Get();
    ASSERT_TRUE(grenade);
    EXPECT_TRUE(grenade->activeSelf());
    EXPECT_GT(grenade->transform()->position().z, 1.0f) << "thrown forward";
}

TEST(Shells, AShotEjectsAPooledShellThatReturnsAfterItsDuration) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::shells(g).spawnShell = true;
        // One second of life splits the checks: about 0.7 s after the shot the shell must still be
        // out but released, and about 1.2 s after it must be back.
        game::WeaponProbe::shells(g).shellDuration = 1;
        game::WeaponProbe::cadence(g).semiAuto = true;
    }));
    run.HoldFire(true);
    run.h().Step(2);
    engine::GameObject* shell = game::WeaponProbe::shells(run.gun()).shell.Get();
    ASSERT_TRUE(shell);
    EXPECT_TRUE(shell->activeSelf());
    // The shell carries the index of the pool entry it was taken from.
    EXPECT_EQ(shell->GetComponent<game::ShellEjection>()->objectPoolIndex, test::kShellEntry);
    run.h().Simulate(0.7f);
    EXPECT_TRUE(shell->GetComponent<game::ShellEjection>()->released) << "let go after the parent time";
    run.h().Simulate(0.5f);
    EXPECT_FALSE(shell->activeSelf());
    // The shell must hang under the pool again. Left under the weapon's hierarchy, it would move
    // with the weapon while waiting for its next use.
    EXPECT_EQ(shell->transform()->parent(), game::MirrObjectPool::instance->transform());
}

TEST(Shells, WithTheWeaponCameraAShellLeavesFromWhereThePortAppearsToTheEye) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::shells(g).spawnShell = true;
        // Without a delay the shell already exists after the two frames stepped below, close to
        // where it was ejected.
        game::WeaponProbe::shells(g).shellEjectDelay = 0.0f;
        game::WeaponProbe::cadence(g).semiAuto = true;
    }));
    const engine::Transform& root = *run.gun().transform()->parent();
    ASSERT_GT(root.localScale().x, 1.0f) << "the weapon is drawn as a copy scaled up about the eye";
    run.HoldFire(true);
    run.h().Step(2);
    engine::GameObject* shell = game::WeaponProbe::shells(run.gun()).shell.Get();
    ASSERT_TRUE(shell);
    const engine::Vector3 eye = run.run().camera().position();
    // The distance tells the two places apart: a shell left at the port of the copy would be
    // farther from the eye by the copy's scale factor.
    EXPECT_LT(engine::Math::Distance(shell->transform()->position(), eye), 1.0f)
        << "beside the weapon as seen";
    // lossyScale includes the scale of every parent, so this would fail if the shell took on the
    // enlarged scale of the copy.
    EXPECT_NEAR(shell->transform()->lossyScale().x, game::WeaponProbe::shells(run.gun()).shellScale.x, 1e-4f)
        << "at its own size";
    EXPECT_EQ(shell->transform()->parent(), root.parent()) << "riding with the holder, not the copy";
}

// A shell leaves at an ejection port's speed whatever its mass and the set-up: it lands beside the
// player, not down the range.
class ShellDrop : public testing::TestWithParam<bool> {};

TEST_P(ShellDrop, AnEjectedShellDropsNearThePlayer) {
    const bool twoCameras = GetParam();
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::shells(g).spawnShell = true;
        game::WeaponProbe::shells(g).shellEjectDelay = 0.0f;
        game::WeaponProbe::shells(g).shellForce = 0.28f;  // the shotgun's, the strongest
        game::WeaponProbe::cadence(g).semiAuto = true;
    }));
    auto& rig = *run.run().camera().parent()->gameObject()->GetComponent<game::ReconfigurePrefab>();
    // The set-up is switched after loading, so two frames are run for the rig to apply it. The
    // assertion after them confirms it through the scale of the weapon's root, which exceeds 1
    // only with two cameras.
    rig.TwoCameraSetup = twoCameras;
    run.h().Step(2);
    ASSERT_EQ(run.gun().transform()->parent()->localScale().x > 1.0f, twoCameras);
    run.HoldFire(true);
    run.h().Step(2);
    run.HoldFire(false);
    engine::GameObject* shell = game::WeaponProbe::shells(run.gun()).shell.Get();
    ASSERT_TRUE(shell);
    run.h().Simulate(0.7f);
    engine::Vector3 away = shell->transform()->position() - run.run().camera().position();
    // Only the distance over the ground counts. Dropping the height keeps the shell's fall from
    // the eye's level out of the figure.
    away.y = 0.0f;
    // 2.5 m within about 0.7 s allows an average ground speed of some 3.5 m/s.
    EXPECT_LT(glm::length(away), 2.5f) << "flew off instead of dropping beside the player";
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellDrop, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) {
                             // These strings become part of the test names, where gtest accepts
                             // only letters, digits and underscores.
                             return p.param ? "WeaponCamera" : "OneCamera";
                         });

TEST(Recoil, ShotsKickTheCameraAndClimbTheViewThroughTheLook) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::recoil(g).useViewClimb = true;
        // With the sideways parts at zero, only the random up kick adds to the climb, so its range
        // gives exact bounds.
        game::WeaponProbe::recoil(g).viewClimbSide = 0.0f;
        game::WeaponProbe::recoil(g).viewClimbRight = 0.0f;
    }));
    game::SmoothMouseLook& look = *game::WeaponProbe::MouseLookComponent(run.gun());
    const float before = look.recoilY;
    run.HoldFire(true);
    run.h().Simulate(0.5f);
    run.HoldFire(false);
    // The count comes from the magazine, which starts at 30 and doesn't run out in half a second,
    // so no reload distorts it.
    const int shots = 30 - game::WeaponProbe::magazine(run.gun()).bulletsLeft;
    ASSERT_GT(shots, 3);
    // Each shot climbs by its up kick (1.5..2 x kickUp x 1.75) x 0.125.
    EXPECT_GE(look.recoilY - before, shots * 1.5f * 7.0f * 1.75f * 0.125f - 1e-3f);
    // With a kickUp of 7 a shot climbs between about 2.30 and 3.06. Multiplying by the number of
    // shots is right only because recoilY adds up and does not recover while fire is held.
    EXPECT_LE(look.recoilY - before, shots * 2.0f * 7.0f * 1.75f * 0.125f + 1e-3f);
    EXPECT_NE(game::WeaponProbe::recoil(run.gun()).randZkick, 0.0f);
}

TEST(Melee, ASwingHitsWithinReachAfterItsDelayAndSpendsNoBullet) {
    for (const float distance : {1.6f, 4.0f}) {
        SCOPED_TRACE(distance);
        WeaponRun run;
        // The crate is 0.5 deep, so adding 0.25 puts its near face exactly at the given distance:
        // 1.6 lies within the range of 2.0 and 4.0 beyond it.
        ASSERT_TRUE(run.Load({With(Target("Crate", {0, 1.8f, distance + 0.25f}, "Wood", 1, {2, 2, 0.5f}),
                                   {{"type", "BreakableObject"}})},
                             [](WeaponBehavior& g) {
                                 // A swing delay above zero is what makes the weapon a melee
                                 // weapon. The HUD test below turns a gun into one the same way.
                                 game::WeaponProbe::swing(g).meleeSwingDelay = 0.2f;
                                 game::WeaponProbe::impact(g).range = 2.0f;
                                 game::WeaponProbe::cadence(g).fireRate = 0.6f;
                                 game::WeaponProbe::impact(g).damage = 30;
                                 game::WeaponProbe::magazine(g).bulletsPerClip = 1;
                                 game::WeaponProbe::magazine(g).bulletsToReload = 1;
                                 game::WeaponProbe::magazine(g).bulletsLeft = 1;
                                 game::WeaponProbe::magazine(g).ammo = 0;
                             }));
        auto* crate = run.Obj("Crate").GetComponent<game::BreakableObject>();
        run.HoldFire(true);
        run.h().Simulate(0.1f);
        EXPECT_FLOAT_EQ(crate->hitPoints, 150.0f) << "not before the swing's delay";
        // The total reaches 0.3 s, past the delay of 0.2 s but short of the 0.6 s fire rate, so
        // exactly one swing can land: 150 - 30 = 120.
        run.h().Simulate(0.2f);
        run.HoldFire(false);
        const bool inReach = distance < 2.0f;
        EXPECT_FLOAT_EQ(crate->hitPoints, inReach ? 120.0f : 150.0f);
        EXPECT_EQ(run.PlayedAt(run.Sound("Wood", true)), inReach ? 1 : 0) << "the melee sound of the surface";
        EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).bulletsLeft, 1);
    }
}

TEST(Melee, TheOffhandStrikeOfAGunHitsCloseForItsOwnDamage) {
    WeaponRun run;
    ASSERT_TRUE(run.Load(
        {With(Target("Crate", {0, 1.8f, 1.3f}, "Wood", 1, {2, 2, 0.5f}), {{"type", "BreakableObject"}})},
        [](WeaponBehavior& g) {
            game::WeaponProbe::swing(g).offhandMeleeAttack = true;
            game::WeaponProbe::swing(g).offhandMeleeDamage = 100.0f;
        }));
    WeaponBehavior& gun = run.gun();
    auto* crate = run.Obj("Crate").GetComponent<game::BreakableObject>();
    // Press must carry the input through to the weapon before it returns, because meleeActive is
    // checked without another step.
    run.run().Press("Melee Attack");
    EXPECT_TRUE(game::WeaponProbe::swing(gun).meleeActive);
    run.h().Simulate(0.2f);
    // The strike uses offhandMeleeDamage, 150 - 100 = 50, and not the damage of the gun's bullets.
    EXPECT_FLOAT_EQ(crate->hitPoints, 50.0f);
    EXPECT_EQ(game::WeaponProbe::magazine(gun).bulletsLeft, 30) << "a strike spends no bullet";
    run.h().Simulate(0.2f);
    EXPECT_FALSE(game::WeaponProbe::swing(gun).meleeActive) << "the strike lasts meleeAttackTime";
}

TEST(Shots, EachShotIsReportedAtItsTimeAndOnlyASilencedShotOrAStrikeIsSilent) {
    const struct {
        const char* name;
        bool silencer;
        bool strike;  // the off-hand strike instead of the trigger
    } cases[] = {{"loud", false, false}, {"silenced", true, false}, {"strike", false, true}};
    for (const auto& c : cases) {
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [&](WeaponBehavior& g) {
            game::WeaponProbe::cadence(g).silentShots = c.silencer;
            // The strike is enabled in every case, because the loud and silenced guns also strike
            // later, between their shots.
            game::WeaponProbe::swing(g).offhandMeleeAttack = true;
        }));
        auto* ear = engine::GameObject::Create("Ear")->AddComponent<test::ShotEar>();
        // The ear listens before the trigger is pulled, so the first report is in the list and the
        // size checks below can be exact.
        ear->Listen();
        const float pressed = engine::Time::time();
        if (c.strike) {
            run.run().Press("Melee Attack");
            run.h().Step(1);
        } else {
            run.HoldFire(true);
            run.h().Step(1);
            run.HoldFire(false);
        }
        ASSERT_EQ(ear->heard.size(), 1u) << c.name;
        const game::ShotFired& shot = ear->heard.front();
        EXPECT_EQ(shot.silent, c.silencer || c.strike) << c.name;
        EXPECT_EQ(shot.melee, c.strike) << c.name;
        // The tolerance is 0.025 s, one and a half frames at 60 a second, so the report must carry
        // the time of the shot itself.
        EXPECT_NEAR(shot.time, pressed, 1.5f / 60.0f) << c.name;
        EXPECT_LT(engine::Math::Distance(shot.position, run.gun().transform()->position()), 0.01f) << c.name;
        if (c.strike) continue;
        // A silenced weapon stays silenced shot after shot; a loud one stays loud after a strike.
        run.h().Simulate(0.5f);
        // The half-second waits around the strike let the shot and the strike finish, so the
        // reports arrive in a fixed order: shot, strike, then one or more shots.
        run.run().Press("Melee Attack");
        run.h().Simulate(0.5f);
        run.HoldFire(true);
        run.h().Simulate(0.2f);
        run.HoldFire(false);
        ASSERT_GE(ear->heard.size(), 3u) << c.name;
        EXPECT_TRUE(ear->heard[1].silent && ear->heard[1].melee) << c.name;
        // The strike just before was reported as silent. The last shot must follow the silencer
        // again, so the strike's silence may not stick to the weapon.
        EXPECT_EQ(ear->heard.back().silent, c.silencer) << c.name;
    }
}

TEST(FireModes, TheFireModeCommandCyclesTheSelectableModes) {
    for (const bool burstAndAuto : {false, true}) {
        SCOPED_TRACE(burstAndAuto ? "semi, burst, automatic" : "semi, automatic");
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [&](WeaponBehavior& g) {
            game::WeaponProbe::cadence(g).fireModeSelectable = true;
            game::WeaponProbe::cadence(g).burstAndAuto = burstAndAuto;
            game::WeaponProbe::cadence(g).semiAuto = true;
        }));
        WeaponBehavior& gun = run.gun();
        // semiAuto is looked at first, so a weapon with both flags set would read as semi.
        // Automatic is the state with neither flag.
        auto mode = [&] {
            return game::WeaponProbe::cadence(gun).semiAuto    ? "semi"
                   : game::WeaponProbe::cadence(gun).burstFire ? "burst"
                                                               : "auto";
        };
        run.run().Press("Fire Mode");
        EXPECT_STREQ(mode(), burstAndAuto ? "burst" : "auto");
        EXPECT_FLOAT_EQ(game::WeaponProbe::muzzle(gun).muzzleFlashReduction, 6.5f);
        // Only the three-mode cycle has a further step here. With two modes the weapon is already
        // in automatic, and the next press brings it back to semi.
        if (burstAndAuto) {
            run.run().Press("Fire Mode");
            EXPECT_STREQ(mode(), "auto");
        }
        run.run().Press("Fire Mode");
        EXPECT_STREQ(mode(), "semi");
        // The flash fade rate changes with the mode: back in semi it returns to the slower 3.5
        // from the 6.5 of the other modes.
        EXPECT_FLOAT_EQ(game::WeaponProbe::muzzle(gun).muzzleFlashReduction, 3.5f);
    }
}

TEST(MuzzleFlash, AShotLightsTheFlashAndTheLightAndBothFadeOut) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) { game::WeaponProbe::cadence(g).semiAuto = true; }));
    auto* flash =
        game::WeaponProbe::muzzle(run.gun()).muzzleFlash->gameObject()->GetComponent<engine::MeshRenderer>();
    auto* light = game::WeaponProbe::muzzle(run.gun()).muzzleLightObj->GetComponent<engine::Light>();
    EXPECT_FALSE(flash->enabled());
    EXPECT_FALSE(light->enabled());
    run.HoldFire(true);
    run.h().Step(1);
    ASSERT_TRUE(flash->enabled());
    EXPECT_GE(flash->material.color.a, 0.4f);
    EXPECT_LE(flash->material.color.a, 0.5f);
    EXPECT_TRUE(light->enabled());
    EXPECT_FLOAT_EQ(light->intensity, 8.0f);
    // Both fades end well within 0.3 s: an alpha of at most 0.5 at 3.5 a second takes about 0.14
    // s, and an intensity of 8 at 100 a second takes 0.08 s after the 0.1 s wait.
    run.h().Simulate(0.3f);
    EXPECT_FALSE(flash->enabled()) << "a semi-automatic flash fades at 3.5 a second";
    EXPECT_FALSE(light->enabled()) << "the light fades at 100 a second after 0.1 s";
}

// Lights on the weapon copy drawn far out in front light the world where they appear to the eye:
// the muzzle light at the muzzle after a shot, the flashlight from the weapon along the view.
TEST(MuzzleFlash, TheWeaponsLightsShineFromWhereTheWeaponAppearsToTheEye) {
    WeaponRun run;
    engine::Light* spot = nullptr;
    ASSERT_TRUE(run.Load({}, [&](WeaponBehavior& g) {
        game::WeaponProbe::cadence(g).semiAuto = true;
        engine::GameObject* lamp = engine::GameObject::Create("Lamp");
        // Passing false keeps the lamp's local values instead of its place in the world, so the
        // offset set next is measured from the gun.
        lamp->transform()->SetParent(g.transform(), false);
        lamp->transform()->SetLocalPosition({0.03f, -0.02f, 0.5f});
        spot = lamp->AddComponent<engine::Light>();
        spot->type = engine::LightType::Spot;
        game::WeaponProbe::flashlight(g).useLight = true;
        game::WeaponProbe::flashlight(g).lightBaseObj = lamp->transform();
        game::WeaponProbe::flashlight(g).spot = spot;
    }));
    const engine::Transform& root = *run.gun().transform()->parent();
    const float copyScale = root.localScale().x;
    ASSERT_GT(copyScale, 1.0f);
    // Works out where a point on the gun appears to the eye: it is placed on the enlarged copy,
    // and its offset from the root is then divided by the copy's scale. With a scale of 10, a
    // point 20 m out comes back to 2 m in the same direction.
    const auto seen = [&](const engine::Vector3& local) {
        const engine::Vector3 onCopy = run.gun().transform()->TransformPoint(local);
        return root.position() + (onCopy - root.position()) / copyScale;
    };
    const engine::Vector3 eye = run.run().camera().position();

    auto& muzzleLight = *game::WeaponProbe::muzzle(run.gun()).muzzleLightObj->GetComponent<engine::Light>();
    run.HoldFire(true);
    run.h().Step(1);
    ASSERT_TRUE(muzzleLight.enabled());
    EXPECT_LT(engine::Math::Distance(muzzleLight.transform()->position(), seen({0.0f, 0.0f, 0.6f})), 0.02f);
    EXPECT_LT(engine::Math::Distance(muzzleLight.transform()->position(), eye), 1.5f)
        << "not out on the copy";
    run.HoldFire(false);

    run.run().Press("Toggle Flashlight");
    ASSERT_TRUE(spot->enabled());
    // Repeated frames reveal an error that builds up: if each frame started from the place already
    // mapped, the offset would be divided again every time and the light would creep towards the
    // root.
    for (int frame = 0; frame < 30; ++frame) {
        run.h().Step(1);
        EXPECT_LT(engine::Math::Distance(spot->transform()->position(), seen({0.03f, -0.02f, 0.5f})), 0.02f)
            << "frame " << frame << ": the place is mapped afresh, never twice over";
    }
    // A dot product of 0.9 allows about 26 degrees between the light and the view.
    EXPECT_GT(glm::dot(spot->transform()->forward(), run.run().camera().forward()), 0.9f)
        << "shining along the view";
}

TEST(Shading, TheWeaponDarkensWhileTheSunIsBlockedAndBrightensAgain) {
    WeaponRun run;
    engine::GameObject* mesh = nullptr;
    ASSERT_TRUE(run.Load({Target("Roof", {0, 6, 0}, "", 0, {10, 0.5f, 10})}, [&](WeaponBehavior& g) {
        mesh = engine::GameObject::Create("Model");
        mesh->transform()->SetParent(g.transform(), false);
        // The channels differ on purpose. Checking red and blue against their own products shows
        // that the shade multiplies the model's colour and does not replace it.
        mesh->AddComponent<engine::MeshRenderer>()->material.color = engine::Color(0.8f, 0.6f, 0.4f, 1.0f);
        engine::GameObject* sun = engine::GameObject::Create("Sun");
        // Only the position matters here: the object has no light, and the roof at height 6 lies
        // between it and the weapon.
        sun->transform()->SetPosition(Vector3(0, 40, 0));
        game::WeaponProbe::identity(g).weaponMesh = mesh;
        game::WeaponProbe::shading(g).sunLightObj = sun->transform();
    }));
    auto* renderer = mesh->GetComponent<engine::MeshRenderer>();
    const engine::Color shade = game::WeaponProbe::shading(run.gun()).shadeColor;
    // The colour moves gradually, so the test waits two seconds for it to settle before comparing.
    run.h().Simulate(2.0f);
    EXPECT_TRUE(game::WeaponProbe::shading(run.gun()).shaded);
    EXPECT_NEAR(renderer->material.color.r, 0.8f * shade.r, 0.02f);
    EXPECT_NEAR(renderer->material.color.b, 0.4f * shade.b, 0.02f);
    run.Obj("Roof").SetActive(false);
    run.h().Simulate(2.0f);
    EXPECT_FALSE(game::WeaponProbe::shading(run.gun()).shaded);
    EXPECT_NEAR(renderer->material.color.r, 0.8f, 0.01f) << "the model's own colour comes back";
}

TEST(Hud, TheMagazineAndReserveReachTheMissionEveryFrameButNotFromAMeleeWeapon) {
    WeaponRun run;
    ASSERT_TRUE(run.Load());
    WeaponBehavior& gun = run.gun();
    run.HoldFire(true);
    for (int i = 0; i < 30; ++i) {
        // The figures are written before the frame's shot: they show the counts the frame began with.
        const int bullets = game::WeaponProbe::magazine(gun).bulletsLeft;
        const int reserve = game::WeaponProbe::magazine(gun).ammo;
        run.h().Step(1);
        ASSERT_EQ(run.gm().ShownBullets(), bullets) << "frame " << i;
        ASSERT_EQ(run.gm().ShownAmmo(), reserve) << "frame " << i;
    }
    run.HoldFire(false);
    // Without this the loop above could pass with figures that never changed.
    ASSERT_LT(game::WeaponProbe::magazine(gun).bulletsLeft, 30);
    const int shown = game::WeaponProbe::magazine(gun).bulletsLeft;
    run.h().Step(1);
    EXPECT_EQ(run.gm().ShownBullets(), shown);
    // The delay turns the gun into a melee weapon, and the new count of 7 would appear on the HUD
    // if the figures were still being written.
    game::WeaponProbe::swing(gun).meleeSwingDelay = 0.2f;
    game::WeaponProbe::magazine(gun).bulletsLeft = 7;
    run.h().Step(2);
    EXPECT_EQ(run.gm().ShownBullets(), shown) << "a melee weapon leaves the last gun's figures";
}

}  // namespace
