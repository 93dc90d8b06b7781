// Hazards and destructibles: the damage zone's one timer, instant death, the elevator's crush, a
// breakable shot to pieces, and mines set off by a shot and by a step, with their blast and chain.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/world/breakable_object.h"
#include "game/world/hazard_volumes.h"
#include "game/world/mine_explosion.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::Vector3;
using nlohmann::json;
using test::PlayerRun;
using test::WeaponRun;

// Builds small scenes from JSON, with trigger volumes, mines and crates, then walks, moves or
// shoots the player into them and checks hit points, flags, sounds and what remains of the
// objects. The helpers only describe objects; the run loads them, and clips are handed out after
// loading. This one makes a trigger box with a single behaviour on it, so bodies pass through
// while the behaviour reacts to them.
json Volume(const std::string& name, Vector3 at, Vector3 size, json component) {
    return {
        {"name", name},
        {"transform", {{"position", {at.x, at.y, at.z}}}},
        {"components",
         {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"isTrigger", true}}, component}}};
}

// A mine at `at`: its solid body `height` tall, its sound and mesh, and the proximity child with a sphere of
// `reach` (kept out of the way of shots).
json Mine(const std::string& name, Vector3 at, float reach, int initPosMask, float height = 0.15f) {
    // Two MineExplosion components make up one mine. The one on the root is what the tests
    // inspect, while the child's is marked isRadiusCollider and sits on the sphere that senses
    // someone coming near.
    return {{"name", name},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {0.5f, height, 0.5f}}},
              {{"type", "MeshRenderer"}, {"shape", "Cylinder"}},
              {{"type", "AudioSource"}},
              {{"type", "MineExplosion"}, {"initPosMask", initPosMask}}}},
            {"children",
             {{{"name", "Trigger"},
               {"layer", "IgnoreRaycast"},
               {"components",
                {{{"type", "SphereCollider"}, {"radius", reach}, {"isTrigger", true}},
                 {{"type", "MineExplosion"}, {"isRadiusCollider", true}}}}}}}};
}

// hitPoints is left at the component's default, which the tests rely on: a shot of 100 leaves 50,
// so a crate starts at 150, and a blast of 200 breaks it in one go.
json Crate(const std::string& name, Vector3 at) {
    return {{"name", name},
            {"layer", "Breakable"},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {0.6, 0.6, 0.6}}},
              {{"type", "MeshRenderer"}, {"shape", "Box"}},
              {{"type", "AudioSource"}},
              {{"type", "BreakableObject"}}}}};
}

// The test clips are made at run time, so they are set once the scene is loaded.
void GiveMineSounds(WeaponRun& run, const std::string& name) {
    auto& mine = *run.Obj(name).GetComponent<game::MineExplosion>();
    mine.beepFx = PlayerRun::Clip("beep", 0.1f);
    mine.explosionFX = PlayerRun::Clip("bang", 0.3f);
}

// The clip goes on the AudioSource itself, unlike a mine's two clips, which are fields of its
// behaviour.
void GiveCrateSound(WeaponRun& run, const std::string& name) {
    run.Obj(name).GetComponent<engine::AudioSource>()->clip = PlayerRun::Clip("crack", 0.2f);
}

// The zone lies around the origin, where the player starts, so no walking is needed to be inside
// it.
TEST(DamageZone, HurtsThePlayerOncePerDelayWhileInside) {
    WeaponRun run;
    ASSERT_TRUE(run.Load(
        {Volume("Acid", {0, 1, 0}, {3, 2, 3}, {{"type", "DamageZone"}, {"damage", 5}, {"delay", 1}})}));
    game::FPSPlayer& player = run.run().player();
    // The maximum is raised along with the current value, which leaves ample room for the damage
    // to be counted without the player dying.
    player.vitals.maximumHitPoints = game::FPSPlayerProbe::hitPoints(player) = 1000.0f;
    const float before = game::FPSPlayerProbe::hitPoints(player);
    run.h().Simulate(2.5f);
    const float taken = before - game::FPSPlayerProbe::hitPoints(player);
    // In 2.5 s with a delay of 1 s there are two or three hits of 5, depending on whether the
    // first lands at once: 10 or 15 points.
    EXPECT_GE(taken, 10.0f);
    EXPECT_LE(taken, 15.0f) << "once per delay, not once per physics step";
}

TEST(DeathVolumes, KillAtAnyHealthAndTheCrushWaitsUntilThePlayerHasLeft) {
    for (const char* type : {"InstantDeathCollider", "ElevatorCrushCollider"}) {
        SCOPED_TRACE(type);
        WeaponRun run;
        ASSERT_TRUE(run.Load({Volume("Pit", {0, 1, 6}, {3, 3, 3}, {{"type", type}})}));
        game::FPSPlayer& player = run.run().player();
        // A large amount of health shows that the volume kills outright and does not merely deal
        // heavy damage.
        player.vitals.maximumHitPoints = game::FPSPlayerProbe::hitPoints(player) = 5000.0f;
        // The transform and the physics body are moved together so that both agree on where the
        // player is; the steps after that let the trigger notice the overlap.
        run.run().walker().transform()->SetPosition({0, 1, 6});
        run.run().body().SetPosition({0, 1, 6});
        run.h().Step(3);
        EXPECT_LE(game::FPSPlayerProbe::hitPoints(player), 0.0f);
    }
    WeaponRun run;
    // The same volume as in the loop, which has just been shown to kill, so unharmed hit points
    // here can only come from the staged earlier crush.
    ASSERT_TRUE(run.Load({Volume("Crush", {0, 1, 6}, {3, 3, 3}, {{"type", "ElevatorCrushCollider"}})}));
    auto& crush = *run.Obj("Crush").GetComponent<game::ElevatorCrushCollider>();
    crush.fxPlayed = true;  // a crush happened a moment ago
    crush.crushTime = engine::Time::time();
    game::FPSPlayer& player = run.run().player();
    const float before = game::FPSPlayerProbe::hitPoints(player);
    run.run().body().SetPosition({0, 1, 6});
    run.h().Step(3);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(player), before)
        << "no second crush before the player has left";
}

// The crate goes from 150 to 50 with the first shot and to -50 with the second, so only the second
// one breaks it.
TEST(BreakableObject, BreaksOnTheShotThatTakesItToZeroAndStaysBroken) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({Crate("Crate", {0, 1.8f, 5})}, [](game::WeaponBehavior& g) {
        game::WeaponProbe::magazine(g).bulletsLeft = 30;
        game::WeaponProbe::impact(g).damage = 100;
        game::WeaponProbe::cadence(g).semiAuto = true;
    }));
    GiveCrateSound(run, "Crate");
    auto& crate = *run.Obj("Crate").GetComponent<game::BreakableObject>();
    run.HoldFire(true);
    run.h().Step(2);
    run.HoldFire(false);
    // The pause lets the weapon get ready for another shot, and the trigger is released because
    // semi-automatic fire needs a new press.
    run.h().Simulate(0.5f);
    EXPECT_FLOAT_EQ(crate.hitPoints, 50.0f);
    EXPECT_FALSE(crate.broken);
    run.HoldFire(true);
    run.h().Step(2);
    run.HoldFire(false);
    run.h().Step(2);
    EXPECT_TRUE(crate.broken);
    // Only the mesh and the collider are switched off. The object itself stays, so its AudioSource
    // can go on playing the break sound.
    EXPECT_FALSE(run.Obj("Crate").GetComponent<engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(run.Obj("Crate").GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(run.Obj("Crate").GetComponent<engine::AudioSource>()->isPlaying()) << "its break sound";
    crate.ApplyDamage(10.0f);
    // -50 - 10 = -60. The exact value also confirms that the second press landed one shot and no
    // more.
    EXPECT_FLOAT_EQ(crate.hitPoints, -60.0f) << "further hits only lower hitPoints";
    EXPECT_TRUE(crate.broken);
}

TEST(MineExplosion, AShotMineFlashesAtOnceBlastsLaterChainsAndIsRemovedAfterItsSound) {
    WeaponRun run;
    // Nothing to settle on (initPosMask 0): the mines hang at eye height in front of the gun.
    ASSERT_TRUE(run.Load({Mine("Mine", {0, 1.8f, 5}, 1.5f, 0, 0.6f),
                          Mine("Next", {1.5f, 1.8f, 5}, 1.5f, 0, 0.6f), Crate("Crate", {-1.5f, 1.8f, 5})},
                         [](game::WeaponBehavior& g) {
                             game::WeaponProbe::magazine(g).bulletsLeft = 30;
                             game::WeaponProbe::cadence(g).semiAuto = true;
                         }));
    GiveMineSounds(run, "Mine");
    GiveMineSounds(run, "Next");
    GiveCrateSound(run, "Crate");
    auto& mine = *run.Obj("Mine").GetComponent<game::MineExplosion>();
    // The crate stands 1.5 to the left of the first mine and 3.0 from the second, whose reach is
    // 1.5, so it is the first mine's blast that breaks it.
    auto& crate = *run.Obj("Crate").GetComponent<game::BreakableObject>();
    run.HoldFire(true);
    // Stops on the very step of the detonation, so that the next checks see the flash before the
    // delayed blast.
    ASSERT_TRUE(run.h().StepUntil([&] { return mine.detonated; }, 30));
    run.HoldFire(false);
    // triggered belongs to a mine set off by someone coming near; one that is shot goes straight
    // to detonated.
    EXPECT_FALSE(mine.triggered);
    EXPECT_NEAR(engine::Math::Distance(run.Effect("Explosion").transform()->position(), {0, 1.8f, 5}), 0.0f,
                0.01f)
        << "the flash comes at once";
    EXPECT_FALSE(run.Obj("Mine").GetComponent<engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(crate.broken) << "the blast waits damageDelay";
    // 0.25 s is enough for damageDelay to run out, and the crate and the second mine are both
    // checked after it.
    run.h().Simulate(0.25f);
    EXPECT_TRUE(crate.broken) << "the full 200 reached the crate";
    EXPECT_TRUE(run.Obj("Next").GetComponent<game::MineExplosion>()->detonated) << "a mine in reach chains";
    run.h().Simulate(1.5f);
    // Looked up by path because the mine reference above must not be used once its object is gone.
    EXPECT_EQ(run.h().world().FindByPath("Mine"), nullptr) << "removed once its sound has finished";
}

TEST(MineExplosion, SteppedOnItBeepsThenBlastsTheWalkerAndStaysHidden) {
    WeaponRun run;
    // With initPosMask 1 the mine looks for ground to settle on, so it is placed at 0.3 and
    // expected to drop to the floor at 0.
    ASSERT_TRUE(run.Load({Mine("Mine", {0, 0.3f, 3}, 1.0f, 1)}));
    GiveMineSounds(run, "Mine");
    auto& mine = *run.Obj("Mine").GetComponent<game::MineExplosion>();
    EXPECT_NEAR(run.Obj("Mine").transform()->position().y, 0.0f, 0.01f) << "settled on the floor";
    // The radius on the root matches the reach given to the child's sphere, although the scene
    // sets it nowhere else.
    EXPECT_FLOAT_EQ(mine.radius, 1.0f);
    game::FPSPlayer& player = run.run().player();
    // 5000 points let the player survive the blast, so that its exact damage can be read.
    player.vitals.maximumHitPoints = game::FPSPlayerProbe::hitPoints(player) = 5000.0f;
    run.run().Stick(0, 1);
    ASSERT_TRUE(run.h().StepUntil([&] { return mine.detonated; }, 300));
    run.run().Stick(0, 0);
    EXPECT_TRUE(mine.triggered);
    auto& sound = *run.Obj("Mine").GetComponent<engine::AudioSource>();
    // The clip's path tells which sound the source holds: the beep during the delay, then the
    // bang, which takes its place in the same source.
    EXPECT_EQ(sound.clip.path, "audio/test/beep.wav");
    EXPECT_TRUE(run.Obj("Mine").GetComponent<engine::MeshRenderer>()->enabled())
        << "no flash before the delay";
    // The mine has detonated but nothing has been hurt yet, since damage comes with the blast and
    // not with the step.
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(player), 5000.0f);
    run.h().Simulate(0.25f);
    // 5000 - 200 = 4800, although the player came only as far as the edge of the mine's reach.
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(player), 4800.0f) << "the full blast, no fall-off";
    EXPECT_EQ(sound.clip.path, "audio/test/bang.wav");
    // Much longer than the bang's 0.3 s, so a mine that was going to be removed after its sound
    // would be gone by now.
    run.h().Simulate(2.0f);
    ASSERT_NE(run.h().world().FindByPath("Mine"), nullptr) << "a mine set off by a step stays, hidden";
    EXPECT_FALSE(run.Obj("Mine").GetComponent<engine::MeshRenderer>()->enabled());
}

}  // namespace
