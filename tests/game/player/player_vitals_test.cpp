// The player's vitals on the build's Player prefab: hits, blocks, pain sounds and flashes, the view
// kick, healing, the meters, bullet time, the pause key, death and restart, and the set-up at creation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/player/camera_control.h"
#include "game/player/level_load_fade.h"
#include "game/player/pain_fade.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::Vector3;
using test::Floor;
using test::PlayerRun;

// Drives a loaded player through direct calls, key presses and simulated time, then reads back its
// hit points, sound sources, view, time scale, scene objects and log. A new PlayerRun is loaded
// for each check, mostly through Hurt or Block; private state is set and read through
// FPSPlayerProbe, so a check can start from an exact value. Several checks depend on how much time
// has passed, so the order of hits, Simulate calls and readings matters. The clock, the time scale
// and the random generator are reached through static calls, so code that changes them here must
// leave them fit for the next check.
int CountRoots(engine::World& world, const std::string& name) {
    int n = 0;
    // Objects of the same name count separately, so two flashes at once give 2. One marked for
    // destruction is left out, even if it is still listed among the roots.
    for (engine::GameObject* o : world.Roots())
        if (o->name() == name && !o->IsDestroying()) ++n;
    return n;
}

// A loaded player whose pain sounds are a short and a long clip, so that the one heard can be told
// by whether the player's sound source still plays a moment later.
struct Hurt {
    PlayerRun run;
    // The two lengths lie on either side of the 0.3 s that HeardBig waits: 0.1 s is over by then,
    // 1.0 s is still playing.
    engine::AssetPath little = PlayerRun::Clip("pain_little", 0.1f);
    engine::AssetPath big = PlayerRun::Clip("pain_big", 1.0f);

    explicit Hurt(const test::PlayerScene& scene = {.geometry = {Floor()}}) {
        // A fatal assertion cannot be used in a constructor, so a failed load is recorded and the
        // code goes on to use the player.
        EXPECT_TRUE(run.Load(scene));
        run.player().sounds.painLittle = little;
        run.player().sounds.painBig = big;
    }
    game::FPSPlayer& p() { return run.player(); }
    int flashes() { return CountRoots(run.h().world(), "PainFade"); }
    // Steps past the short clip: true while the long one is still heard.
    bool HeardBig() {
        // This moves the game on by 0.3 s, so anything tied to the moment of the hit has to be
        // read before HeardBig is called. A false result means only that nothing is playing now;
        // silence from the start gives it too.
        run.h().Simulate(0.3f);
        return game::FPSPlayerProbe::otherfx(p())->isPlaying();
    }
    // How far (degrees) the camera turned in one hit of `damage`, the kick drawn from seed 7.
    float Kick(float damage, engine::Transform* attacker = nullptr) {
        engine::Transform& cam = run.camera();
        // Starting from the identity rotation makes the angle measured below the turn of this hit
        // alone.
        cam.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        // The same seed before each hit draws the same kick angles, so two calls differ only by
        // damage and player state and their results can be divided by each other.
        engine::Random::InitState(7);
        // This is a real hit that costs hit points. Callers that kick more than once set the hit
        // points back in between, or a downed player would give no kick at all.
        p().ApplyDamage(damage, attacker, false);
        // No step runs between the hit and this reading, so the view has had no time to swing
        // back.
        return engine::Math::Angle(engine::Quaternion(1, 0, 0, 0), cam.localRotation());
    }
};

// ---------------------------------------------------------------------------------------------
// Hits

TEST(Vitals, AHitOnADownedPlayerChangesNothing) {
    for (const bool showHpUnderZero : {true, false}) {
        SCOPED_TRACE(showHpUnderZero ? "showHpUnderZero" : "forced to 0");
        Hurt t;
        t.p().vitals.showHpUnderZero = showHpUnderZero;
        // Below 1 counts as down, even though 0.5 is still above zero.
        game::FPSPlayerProbe::hitPoints(t.p()) = 0.5f;
        // The timer and the view are noted before the hit, so the checks compare with whatever
        // loading left there.
        const float timer = game::FPSPlayerProbe::gotHitTimer(t.p());
        const engine::Quaternion view = t.run.camera().localRotation();
        t.p().ApplyDamage(20.0f);
        // With showHpUnderZero the leftover 0.5 stays as it is; without it the same hit writes 0.
        EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), showHpUnderZero ? 0.5f : 0.0f);
        EXPECT_EQ(game::FPSPlayerProbe::gotHitTimer(t.p()), timer) << "no pain sound";
        EXPECT_EQ(t.flashes(), 0);
        EXPECT_EQ(t.run.camera().localRotation(), view) << "no kick";
        EXPECT_FALSE(t.run.Obj("MissionCanvas/SavePopUp").activeSelf());
    }
}

TEST(Vitals, TheHitThatTakesThePlayerBelowOneStopsAtZeroAndOpensTheContinueOfferOnce) {
    Hurt t;
    // 10 - 15 would be -5, but the fall that opens the offer stops at exactly 0.
    game::FPSPlayerProbe::hitPoints(t.p()) = 10.0f;
    t.p().ApplyDamage(15.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 0.0f);
    EXPECT_EQ(t.run.gm().Health, 0);
    EXPECT_TRUE(t.run.Obj("MissionCanvas/SavePopUp").activeSelf());
    EXPECT_TRUE(t.run.gm().continueOffered());
    // Each of these hits finds 0 hit points and takes the path of a downed player, so none of them
    // can use up the second fall.
    for (int i = 0; i < 3; ++i) t.p().ApplyDamage(10.0f);
    EXPECT_FALSE(t.run.gm().PlayerDead) << "later hits during the offer are not a second fall";
    // Two seconds give a delayed death the time to show up in the log.
    t.run.h().Simulate(2.0f);
    EXPECT_EQ(t.run.h().log().Count("die "), 0);

    // Watching the video puts the player back on its feet; the next fall below 1 is final.
    t.run.gm().saveAndResume();
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 100.0f);
    // 100 - 150 is below 1 again, and the one offer has been used, so this fall goes straight to
    // death.
    t.p().ApplyDamage(150.0f);
    EXPECT_TRUE(t.run.gm().PlayerDead);
    EXPECT_EQ(t.run.h().log().Count("die "), 1);
}

TEST(Vitals, AnInvulnerablePlayerFeelsEveryHitButKeepsItsHitPoints) {
    Hurt t;
    t.p().vitals.invulnerable = true;
    game::FPSPlayerProbe::hitPoints(t.p()) = 100.0f;
    // No hit would write -1 here, so reading 100 afterwards proves that the HUD's number was set
    // although the hit points did not change.
    t.run.gm().Health = -1;
    // The flash and the timer are checked right after this hit, before HeardBig moves the clock
    // on.
    EXPECT_GT(t.Kick(35.0f), 1.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 100.0f);
    EXPECT_EQ(t.run.gm().Health, 100) << "the HUD is refreshed";
    EXPECT_EQ(t.flashes(), 1);
    EXPECT_GT(game::FPSPlayerProbe::gotHitTimer(t.p()), engine::Time::time()) << "a pain sound started";
    EXPECT_TRUE(t.HeardBig());
}

TEST(Vitals, ThePainFlashIsAsStrongAsTheHitAndFadesWithinThreeQuartersOfASecond) {
    Hurt t;
    t.p().ApplyDamage(2.0f);
    engine::GameObject* flash = t.run.h().world().Find("PainFade");
    ASSERT_TRUE(flash);
    auto* fade = flash->GetComponent<game::PainFade>();
    // Strength is damage divided by 5, so 2 points give 0.4.
    EXPECT_NEAR(fade->shownAlpha(), 2.0f / 5.0f, 1e-5f) << "full strength at 5 points";
    EXPECT_EQ(flash->layer(), 14);
    // 0.8 s is just past the longest life of a flash, 0.75 s.
    t.run.h().Simulate(0.8f);
    EXPECT_EQ(t.flashes(), 0);

    // A burst of big hits leaves the scene visible through the flashes.
    t.p().ApplyDamage(20.0f);
    flash = t.run.h().world().Find("PainFade");
    ASSERT_TRUE(flash);
    EXPECT_FLOAT_EQ(flash->GetComponent<game::PainFade>()->shownAlpha(), game::PainFade::kMaxOpacity);
}

// One hit to try: the hit points before it, its damage, and whether the long clip should be heard.
struct PainCase {
    const char* what;
    float hitPoints;
    float damage;
    bool big;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// in place of the raw bytes of the struct.
void PrintTo(const PainCase& c, std::ostream* os) {
    *os << c.what;
}

class PainSound : public ::testing::TestWithParam<PainCase> {};

TEST_P(PainSound, IsBigForBigHitsAndForPlayersLeftWeak) {
    const PainCase& c = GetParam();
    Hurt t;
    game::FPSPlayerProbe::hitPoints(t.p()) = c.hitPoints;
    // The clip is chosen by the damage or by what is left after it, so the starting hit points
    // matter as much as the size of the hit.
    t.p().ApplyDamage(c.damage);
    EXPECT_EQ(t.HeardBig(), c.big);
}

// 100 - 35 leaves 65, so the first row is big by damage alone. 45 - 10 leaves 35, under 40, so a
// small hit sounds big. The last row sits on the damage limit: 30 is not above it, and the 70 left
// is not weak.
INSTANTIATE_TEST_SUITE_P(Vitals, PainSound,
                         ::testing::Values(PainCase{"big_hit", 100.0f, 35.0f, true},
                                           PainCase{"small_hit", 100.0f, 10.0f, false},
                                           PainCase{"small_hit_leaving_under_40", 45.0f, 10.0f, true},
                                           PainCase{"thirty_is_not_big", 100.0f, 30.0f, false}));

TEST(Vitals, PainSoundsAreHalfASecondOrMoreApart) {
    Hurt t;
    t.p().ApplyDamage(5.0f);
    // The timer holds the game time before which no further pain sound may start, so its distance
    // from now is the gap.
    const float first = game::FPSPlayerProbe::gotHitTimer(t.p());
    const float now = engine::Time::time();
    EXPECT_GE(first - now, 0.5f);
    EXPECT_LE(first - now, 0.75f);
    // 0.2 s is shorter than the smallest gap of 0.5 s, so the second hit is silent whatever gap
    // was set.
    t.run.h().Simulate(0.2f);
    t.p().ApplyDamage(5.0f);
    // A timer that has not moved is the sign of a hit without a sound.
    EXPECT_EQ(game::FPSPlayerProbe::gotHitTimer(t.p()), first)
        << "the second hit, 0.2 s later, plays no sound";
    // 0.2 + 0.6 = 0.8 s since the first sound, past the largest gap of 0.75 s.
    t.run.h().Simulate(0.6f);
    t.p().ApplyDamage(5.0f);
    EXPECT_GT(game::FPSPlayerProbe::gotHitTimer(t.p()), first);
}

TEST(Vitals, AHitUnderWaterPlaysTheDrowningPainOnlyWhenThereIsOne) {
    Hurt t;
    // The flag is set by hand and no step runs before the hits, so the walker gets no turn to work
    // it out again.
    t.run.walker().surroundings.holdingBreath = true;
    // The prefab's clip is kept so that the second half can put it back on the same player.
    const engine::AssetPath drown = t.p().sounds.painDrown;
    t.p().sounds.painDrown = {};
    t.p().ApplyDamage(35.0f);
    // -1 is the value the timer has before the first pain sound. The ordinary pain clips are set
    // here, so they are not used as a substitute.
    EXPECT_EQ(game::FPSPlayerProbe::gotHitTimer(t.p()), -1.0f) << "no drowning clip: no sound at all";
    t.p().sounds.painDrown = drown;
    t.p().ApplyDamage(35.0f);
    EXPECT_GT(game::FPSPlayerProbe::gotHitTimer(t.p()), engine::Time::time());
}

// ---------------------------------------------------------------------------------------------
// The view kick

TEST(Vitals, TheKickMovesTheViewAtMostFifteenPercentOfTheWayAndLessWhenAimingAGun) {
    Hurt t;
    const float full = t.Kick(40.0f);
    EXPECT_GT(full, 0.0f);
    // Each kicked angle is at most 100 degrees: 15 % of the largest turn there is.
    EXPECT_LE(full, 0.15f * std::sqrt(2.0f) * 100.0f + 1e-3f);
    // The first kick left 60 hit points, and 60 - 90 would down the player, so the full 100 is put
    // back before the larger hit.
    game::FPSPlayerProbe::hitPoints(t.p()) = 100.0f;
    EXPECT_NEAR(t.Kick(90.0f), full, 1e-3f) << "bigger hits are held to the same bound";

    // A hit of 0.02 asks for 0.02 / 0.16 = 0.125 of the way; aiming down a gun's sights a third of it.
    game::FPSPlayerProbe::hitPoints(t.p()) = 100.0f;
    const float small = t.Kick(0.02f);
    // Nothing steps between setting the flag and the hit, so the aim input cannot clear it first.
    game::FPSPlayerProbe::zoomed(t.p()) = true;
    // The seed is the same for both hits, so the kicked angles cancel out and only the share of
    // the way remains: 0.125 / 3 against 0.125.
    EXPECT_NEAR(t.Kick(0.02f) / small, 1.0f / 3.0f, 0.02f);
    // The small hit goes 0.125 of the way and the large one is held at 0.15, a ratio of about
    // 0.83.
    EXPECT_NEAR(small / full, 0.125f / 0.15f, 0.02f);
}

TEST(Vitals, NoKickInTheThirdPersonView) {
    Hurt t;
    t.p().CameraRig()->thirdPersonActive = true;
    EXPECT_EQ(t.Kick(40.0f), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Blocking

// The melee weapon of the prefab blocks: blockDefenseAmt 0.75, coverage 0.5.
struct Block : Hurt {
    game::WeaponBehavior* knife = nullptr;
    engine::GameObject* enemy = nullptr;
    Block() {
        // Hurt's constructor runs first and loads the scene, so the inventory is there to be used.
        auto& inventory = *game::PlayerWeapons::instance;
        // Slot 3 holds the blade, the weapon whose aim is a block.
        inventory.StartRoutine(inventory.SelectWeapon(3, false, false));
        // One step lets the switch take effect; before it, weapon() could still give the previous
        // weapon.
        run.h().Step(1);
        knife = run.weapon();
        EXPECT_TRUE(knife && game::WeaponProbe::block(knife).zoomIsBlock);
        game::FPSPlayerProbe::zoomed(p()) = true;  // holding the block
        enemy = engine::GameObject::Create("Enemy");
        // Three units straight ahead is the middle of the covered cone, so a test that wants an
        // uncovered hit has to move the enemy.
        enemy->transform()->SetPosition(run.Position() + p().transform()->forward() * 3.0f);
        run.h().Simulate(1.0f);  // the last swing is long over
    }
};

TEST(Vitals, AHeldBlockTurnsAFortyPointHitIntoTenWithTheBlockSoundAndNoPainEffects) {
    Block t;
    // This hit gives the full kick of 0.15 that the blocked one is measured against. Both draw
    // from the same seed, so only the share differs.
    const float unblocked = t.Kick(40.0f);  // without an attacker there is nothing to block
    // The long pain clip lasts 1 s. After 1.2 s the source is silent, so a sound heard after the
    // next hit must be a new one.
    t.run.h().Simulate(1.2f);               // its flash and pain sound are over
    // The unblocked hit took 40 points and moved the timer. Both are put back, so the values below
    // come from the blocked hit alone.
    game::FPSPlayerProbe::hitPoints(t.p()) = 100.0f;
    game::FPSPlayerProbe::gotHitTimer(t.p()) = -1.0f;
    const int flashesBefore = t.flashes();

    const float blocked = t.Kick(40.0f, t.enemy->transform());
    // A defence of 0.75 lets a quarter through: 40 * 0.25 = 10, and 100 - 10 = 90.
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 90.0f);
    // 1 stands for an attacker straight ahead of the player.
    EXPECT_NEAR(game::FPSPlayerProbe::blockAngle(t.p()), 1.0f, 1e-3f);
    EXPECT_TRUE(game::FPSPlayerProbe::otherfx(t.p())->isPlaying()) << "the block sound";
    EXPECT_EQ(game::FPSPlayerProbe::gotHitTimer(t.p()), -1.0f) << "no pain sound";
    EXPECT_EQ(t.flashes(), flashesBefore) << "no pain flash";
    // 0.025 / 0.15 is one sixth.
    EXPECT_NEAR(blocked / unblocked, 0.025f / 0.15f, 1e-3f) << "the kick of a blocked hit is 0.025";
    EXPECT_FALSE(game::FPSPlayerProbe::blockState(t.p())) << "the flag marked only that hit";
    EXPECT_TRUE(game::FPSPlayerProbe::zoomed(t.p())) << "the block stays up";
}

TEST(Vitals, OnlyTheCoveredConeIsBlocked) {
    Block t;
    // The enemy is moved from 3 units ahead to 3 units behind; the block is still held.
    t.enemy->transform()->SetPosition(t.run.Position() - t.p().transform()->forward() * 3.0f);
    // The hit is melee, so its direction is the only reason it is not blocked: 100 - 40 = 60.
    t.p().ApplyDamage(40.0f, t.enemy->transform(), true);
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 60.0f) << "from behind";
}

TEST(Vitals, AWeaponThatBlocksOnlyMeleeNeverBlocksARangedHit) {
    Block t;
    game::WeaponProbe::block(t.knife).onlyBlockMelee = true;
    // The enemy is ahead and the block is up, so only the false argument, a ranged hit, lets all
    // 40 points through.
    t.p().ApplyDamage(40.0f, t.enemy->transform(), false);
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 60.0f);
    // The hit points are not refilled: 60 - 10 = 50. The ranged hit before this one left the block
    // standing.
    t.p().ApplyDamage(40.0f, t.enemy->transform(), true);
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 50.0f);
}

TEST(Vitals, AHitThatCancelsTheBlockEndsTheAim) {
    Block t;
    game::WeaponProbe::block(t.knife).hitCancelsBlock = true;
    t.p().ApplyDamage(40.0f, t.enemy->transform(), true);
    // The hit that ends the block is itself still blocked: 10 of its 40 points get through.
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 90.0f);
    EXPECT_FALSE(game::FPSPlayerProbe::zoomed(t.p()));
}

// ---------------------------------------------------------------------------------------------
// Healing and the meters

TEST(Vitals, HealingStopsAtTheMaximumAndDoesNothingForADownedPlayer) {
    Hurt t;
    // 180 + 50 would be 230, so the maximum of 200 cuts the heal short.
    game::FPSPlayerProbe::hitPoints(t.p()) = 180.0f;
    t.p().HealPlayer(50.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 200.0f);
    EXPECT_EQ(t.run.gm().Health, 200);
    // Under 1 the player is down, and a heal is no way back up.
    game::FPSPlayerProbe::hitPoints(t.p()) = 0.5f;
    t.p().HealPlayer(50.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 0.5f);
}

TEST(Vitals, ANegativeHealIsAnOrdinaryHit) {
    Hurt t;
    t.p().HealPlayer(-20.0f);
    // A heal of -20 takes 20 from the starting 100.
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 80.0f);
    EXPECT_EQ(t.flashes(), 1);
    // The timer starts at -1, so a value above 0 means that a pain sound was played.
    EXPECT_GT(game::FPSPlayerProbe::gotHitTimer(t.p()), 0.0f);
}

TEST(Vitals, HealthRegeneratesSevenSecondsAfterTheLastHitUpToItsCap) {
    Hurt t;
    t.p().vitals.regenerateHealth = true;
    t.p().ApplyDamage(50.0f);
    // Still half a second short of the 7 s wait, so not a single point may have come back.
    t.run.h().Simulate(6.5f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 50.0f);
    // Now 8 s after the hit, with about one second of healing done.
    t.run.h().Simulate(1.5f);
    EXPECT_GT(game::FPSPlayerProbe::hitPoints(t.p()), 60.0f);
    t.run.h().Simulate(2.0f);
    // The tolerance is one frame's gain at 25 points a second and 60 frames a second, because
    // healing goes by whole frames and need not land exactly on the cap.
    EXPECT_NEAR(game::FPSPlayerProbe::hitPoints(t.p()), 100.0f, 25.0f / 60.0f + 1e-3f)
        << "stops at maxRegenHealth";
}

TEST(Vitals, StarvationBypassesTheContinueOfferAndEndsTheMission) {
    Hurt t;
    t.p().hunger.use = true;
    // A full hunger meter is what makes the player starve.
    game::FPSPlayerProbe::hungerPoints(t.p()) = t.p().hunger.maxPoints;
    game::FPSPlayerProbe::lastStarveTime(t.p()) = -10.0f;  // a tick is due
    game::FPSPlayerProbe::hitPoints(t.p()) = 3.0f;
    t.run.h().Step(2);
    // The tick takes 5 points: 3 - 5 = -2. Unlike the hit that opens the offer, it does not stop
    // at 0.
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), -2.0f);
    EXPECT_EQ(t.run.h().log().Count("die "), 1);
    EXPECT_FALSE(t.run.Obj("MissionCanvas/SavePopUp").activeSelf());
    EXPECT_TRUE(t.run.gm().PlayerDead);
    // The player stays below 1 with a full meter, so this wait would show a second death. It also
    // lets the failure scene load.
    t.run.h().Simulate(4.0f);
    EXPECT_EQ(t.run.h().log().Count("die "), 1) << "dies once";
    EXPECT_TRUE(t.run.h().log().Contains("Scene \"LevelFailed\" loaded"));
}

TEST(Vitals, TheMetersRiseEveryIntervalAndStayWithinTheirBounds) {
    Hurt t;
    t.p().thirst.use = true;
    // 7.5 s holds exactly one thirst interval, so the meter has gone up by one point.
    t.run.h().Simulate(7.5f);
    EXPECT_EQ(game::FPSPlayerProbe::thirstPoints(t.p()), 1.0f);
    // 1 + 250 is held to 100, and 100 - 250 below is held to 0.
    t.p().UpdateThirst(250.0f);
    EXPECT_EQ(game::FPSPlayerProbe::thirstPoints(t.p()), 100.0f);
    t.p().UpdateThirst(-250.0f);
    EXPECT_EQ(game::FPSPlayerProbe::thirstPoints(t.p()), 0.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hungerPoints(t.p()), 0.0f) << "hunger is off";
}

// ---------------------------------------------------------------------------------------------
// Bullet time and pause

TEST(Vitals, BulletTimeIsNotExtendedByASecondCall) {
    Hurt t;
    // Game time runs slowly during the effect, and the length asked for is counted in it.
    const float start = engine::Time::time();
    t.p().StartRoutine(t.p().ActivateBulletTime(1.0f));
    EXPECT_TRUE(game::FPSPlayerProbe::bulletTimeActive(t.p()));
    // The scale has eased most of the way down, and the effect is still on because less than one
    // game second has gone by.
    t.run.h().Simulate(1.0f);
    EXPECT_LT(engine::Time::timeScale(), 0.5f) << "easing toward 0.35";
    EXPECT_GT(engine::Time::timeScale(), 0.34f);
    // The physics step shrinks with the time scale, so the body still moves smoothly.
    EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.02f * engine::Time::timeScale(), 0.003f);
    // Had this call added to or replaced the first, the effect would last some 5 game seconds and
    // miss the bound below.
    t.p().StartRoutine(t.p().ActivateBulletTime(5.0f));
    // The step limit turns an effect that never ends into a failure instead of a hang.
    ASSERT_TRUE(t.run.h().StepUntil([&] { return !game::FPSPlayerProbe::bulletTimeActive(t.p()); }, 600));
    EXPECT_NEAR(engine::Time::time() - start, 1.0f, 0.15f) << "game seconds";
    // The flag drops before the scale is back, so the return to 1 needs a wait of its own.
    ASSERT_TRUE(t.run.h().StepUntil([&] { return engine::Time::timeScale() == 1.0f; }, 300)) << "eased back";
}

TEST(Vitals, BulletTimeLeavesAPausedTimeScaleAlone) {
    Hurt t;
    // Only the flag is set, with no routine started, so what is tested is how each frame handles
    // the scale while bullet time is on.
    game::FPSPlayerProbe::bulletTimeActive(t.p()) = true;
    // Easing from 0 toward the slow-motion speed would quietly end the pause.
    engine::Time::SetTimeScale(0.0f);
    t.run.h().Simulate(1.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(game::FPSPlayerProbe::bullettimefxstate(t.p()));
    // The time scale is static, so it is set back for whatever runs next.
    engine::Time::SetTimeScale(1.0f);
}

TEST(Vitals, TheBulletTimeKeyTogglesSlowMotionAndTheWalkersSpeed) {
    Hurt t;
    t.run.Press("Bullet Time");
    EXPECT_TRUE(game::FPSPlayerProbe::bulletTimeActive(t.p()));
    // The doubled multiplier makes up for part of the slowed time; it changes with the key press,
    // while the scale only eases.
    EXPECT_EQ(t.run.walker().speeds.moveSpeedMult, 2.0f);
    t.run.h().Simulate(1.0f);
    EXPECT_TRUE(game::FPSPlayerProbe::bullettimefxstate(t.p()));
    t.run.Press("Bullet Time");
    EXPECT_FALSE(game::FPSPlayerProbe::bulletTimeActive(t.p()));
    EXPECT_EQ(t.run.walker().speeds.moveSpeedMult, 1.0f);
    // Two seconds are enough for the scale to reach exactly 1, which is also when the effect's
    // state is cleared.
    t.run.h().Simulate(2.0f);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(game::FPSPlayerProbe::bullettimefxstate(t.p()));
}

TEST(Vitals, ThePauseKeyFreezesTimeAndGivesItBack) {
    Hurt t;
    t.run.Press("Pause");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(game::FPSPlayerProbe::paused(t.p()));
    // The second press has to work at a time scale of 0, so handling the key must not depend on
    // game time passing.
    t.run.Press("Pause");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(game::FPSPlayerProbe::paused(t.p()));
}

// ---------------------------------------------------------------------------------------------
// Death and restart

TEST(Vitals, DieStopsTheBodyAndChangesNoHitPoints) {
    Hurt t;
    // The stick is pushed forward first, so the walker has an input for Die to clear.
    t.run.Stick(0.0f, 1.0f);
    t.run.h().Simulate(0.5f);
    game::FPSPlayerProbe::hitPoints(t.p()) = 0.0f;
    game::FPSPlayerProbe::bulletTimeActive(t.p()) = true;
    // Called directly, Die skips the damage path and its offer, so what follows is its own doing.
    t.p().Die();
    EXPECT_TRUE(t.run.h().log().Contains("die "));
    EXPECT_FALSE(game::FPSPlayerProbe::bulletTimeActive(t.p()));
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(t.p()), 0.0f);
    EXPECT_EQ(t.run.walker().speeds.inputY, 0.0f);
    EXPECT_TRUE(t.run.walker().sprint.cancelSprint);
    EXPECT_TRUE(game::FPSPlayerProbe::otherfx(t.p())->isPlaying()) << "the death sound";
}

TEST(Vitals, RestartFadesOutFreezesTheInputAndReloadsTheScene) {
    Hurt t;
    t.run.input().Fire(true);
    t.p().RestartMap();
    EXPECT_TRUE(t.run.h().log().Contains("Restart Map"));
    EXPECT_TRUE(game::FPSPlayerProbe::restarting(t.p()));
    // Fire was down before the restart; the next frame lets it go.
    t.run.h().Step(1);
    EXPECT_FALSE(t.run.input().fireHold) << "fire is let go while restarting";
    // A new press during the fade must be dropped as well, not only the one held at the start.
    t.run.input().Fire(true);
    t.run.h().Step(1);
    EXPECT_FALSE(t.run.input().fireHold);
    // Two single steps and 1.9 s stay just short of the 2 s fade. The one loaded line so far is
    // from this test's own load.
    t.run.h().Simulate(1.9f);
    EXPECT_EQ(t.run.h().log().Count("Scene \"Theme1\" loaded"), 1);
    t.run.h().Simulate(0.2f);
    EXPECT_EQ(t.run.h().log().Count("Scene \"Theme1\" loaded"), 2) << "2 s of fade, then the reload";
}

// ---------------------------------------------------------------------------------------------
// Creation

TEST(Vitals, CreationReleasesTheTemplateRootFadesInAndShowsTheHitPoints) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    engine::World& world = run.h().world();
    // The template root is gone; the player's body, named like it, is a root of its own.
    ASSERT_TRUE(world.FindByPath("Player"));
    // The body has the name of the removed root, so finding the name is not enough; it must carry
    // this very player component.
    EXPECT_EQ(world.FindByPath("Player")->GetComponent<game::FPSPlayer>(), &run.player());
    EXPECT_EQ(run.player().transform()->parent(), nullptr);
    EXPECT_TRUE(world.FindByPath("CameraRig/MainCamera"));
    EXPECT_EQ(run.Obj("MissionCanvas/HUD/HealthText").GetComponent<engine::Text>()->text, "100/200");
    // A fatal check, because the sources are read right after it.
    ASSERT_EQ(game::FPSPlayerProbe::aSources(run.player()).size(), 2u);
    EXPECT_EQ(game::FPSPlayerProbe::otherfx(run.player())->spatialBlend, 0.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hitmarkfx(run.player())->spatialBlend, 0.0f);
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(8, 11));
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(11, 12));
    // The third pair shows that layer 11 is not simply cut off from everything.
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(11, 0));

    // The mission opens with a 2-second fade from black.
    engine::GameObject* fade = world.Find("LevelLoadFade");
    ASSERT_TRUE(fade);
    EXPECT_GT(fade->GetComponent<game::LevelLoadFade>()->shownAlpha(), 0.9f);
    run.h().Simulate(1.0f);
    // Half of the 2 s fade is over, so half the black is left.
    EXPECT_NEAR(fade->GetComponent<game::LevelLoadFade>()->shownAlpha(), 0.5f, 0.06f);
    // 2.1 s in all, so the fade object has gone and its pointer must not be used from here on.
    run.h().Simulate(1.1f);
    EXPECT_EQ(CountRoots(world, "LevelLoadFade"), 0);
    EXPECT_EQ(run.ErrorCount(), 0);
}

// One refused prefab value: the component it is set on, the fields to override, and a piece of
// text the load error must contain.
struct BadValue {
    const char* what;
    const char* path;  // prefab override key
    nlohmann::json fields;
    const char* says;
};

void PrintTo(const BadValue& c, std::ostream* os) {
    *os << c.what;
}

class PlayerContent : public ::testing::TestWithParam<BadValue> {};

TEST_P(PlayerContent, RefusesValuesThatWouldBreakPlay) {
    const BadValue& c = GetParam();
    PlayerRun run;
    // The scene is a single Player prefab with one override, so a failed load can be put down to
    // that value.
    const std::string json =
        nlohmann::json{
            {"objects", {{{"prefab", "player/Player"}, {"name", "Player"}, {"overrides", {{c.path, c.fields}}}}}}}
            .dump();
    EXPECT_FALSE(run.h().LoadSceneText(json));
    // Only part of the message is compared, so its wording may change as long as it still names
    // the field.
    EXPECT_NE(run.h().lastError().find(c.says), std::string::npos) << run.h().lastError();
}

// The two capsule rows break one shared rule from different sides: a standing height of 0, and a
// crouch taller than standing. A defence of 1.5 would let 1 - 1.5 = -0.5 of a hit through, so a
// blocked hit would heal.
INSTANTIATE_TEST_SUITE_P(
    Vitals, PlayerContent,
    ::testing::Values(
        BadValue{"bullet_time_speed_zero", "Player/FPSPlayer", {{"bulletTimeSpeed", 0}}, "bulletTimeSpeed"},
        BadValue{"no_maximum", "Player/FPSPlayer", {{"maximumHitPoints", 0}}, "maximumHitPoints"},
        BadValue{
            "template_not_a_prefab", "Player/FPSPlayer", {{"painFadeObj", "audio/jump.wav"}}, "painFadeObj"},
        BadValue{"dead_zone_of_one", "Player/InputControl", {{"deadzone", 1.0}}, "deadzone"},
        BadValue{
            "flat_capsule", "Player/FPSRigidBodyWalker", {{"standingCapsuleheight", 0}}, "capsule heights"},
        BadValue{"crouch_taller_than_standing",
                 "Player/FPSRigidBodyWalker",
                 {{"crouchingCapsuleHeight", 3}},
                 "capsule heights"},
        BadValue{"negative_walk_speed", "Player/FPSRigidBodyWalker", {{"walkSpeed", -4}}, "walkSpeed"},
        BadValue{"slope_beyond_upright", "Player/FPSRigidBodyWalker", {{"slopeLimit", 120}}, "slopeLimit"},
        BadValue{"block_above_full",
                 "CameraRig/MainCamera/WeaponPivot/Weapons/Knife/WeaponBehavior",
                 {{"blockDefenseAmt", 1.5}},
                 "blockDefenseAmt"},
        BadValue{"capsule_of_no_size", "Player/CapsuleCollider", {{"radius", 0}}, "radius"}));

}  // namespace
