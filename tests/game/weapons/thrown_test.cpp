// Thrown weapons and what they set off: the wind-up against the grenade's fuse, the blast's fall-off,
// push and cover, a chain of placed explosives, and an arrow sticking and turning into a pickup.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/common/layers.h"
#include "game/register_types.h"
#include "game/weapons/ammo_pickup.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/explosive_object.h"
#include "game/weapons/grenade_object.h"
#include "game/world/breakable_object.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"
#include "tests/support/harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using game::ExplosiveObject;
using game::WeaponBehavior;
using nlohmann::json;
using test::Target;
using test::WeaponRun;

// Far to the side of the player, so that no blast reaches the player's body.
constexpr float kSite = 40.0f;
// This is well above the 200 points of a full blast, so targets survive and the damage can be read
// as the points they lost.
constexpr float kHealth = 1000.0f;

// Both arguments are taken by value, so the caller's target stays as it was and the calls can be
// nested.
json With(json target, json component) {
    target["components"].push_back(std::move(component));
    return target;
}

// The box has an edge of 0.5. With body set it also gets a Rigidbody, which the push needs;
// without one it can show damage but not movement.
json Breakable(const std::string& name, Vector3 at, bool body = false) {
    json t = With(Target(name, at, "", game::Layers::kWorld, {0.5f, 0.5f, 0.5f}),
                  {{"type", "BreakableObject"}, {"hitPoints", kHealth}});
    if (body) t["components"].push_back({{"type", "Rigidbody"}, {"mass", 2.0}});
    return t;
}

// The barrel lies on the World layer, which its own blastMask includes, so one barrel can damage
// another. Its 100 points are half the full damage of 200, which is what makes a chain possible.
json Barrel(const std::string& name, Vector3 at) {
    return With(Target(name, at, "", game::Layers::kWorld, {0.6f, 1.0f, 0.6f}),
                {{"type", "ExplosiveObject"},
                 {"hitPoints", 100},
                 {"radius", 7},
                 {"explosionDamage", 200},
                 {"blastMask", {"World", "Breakable"}},
                 {"obstructionMask", {"World"}}});
}

float Taken(WeaponRun& run, const std::string& name) {
    // This holds for targets made by Breakable, because it counts down from their shared starting
    // points.
    return kHealth - run.Obj(name).GetComponent<game::BreakableObject>()->hitPoints;
}

// The expected fuses fit 2.2 s less the time held beyond pullTime, with 0.2 s as the least. Held
// for 1.5 s, that is 2.2 - (1.5 - 0.5) = 1.2; held for 4 s, the lower limit applies.
TEST(GrenadeThrow, TheLongerTheWindUpTheShorterTheFuseAndTheThrowWaitsForPullAndReleaseTimes) {
    struct Case {
        float hold;
        float fuse;
    };
    // pullTime and releaseTime 0.5 s, maxHoldTime 3 s and fuseTime 2 s (the defaults).
    const Case cases[] = {{0.05f, 2.2f}, {1.5f, 1.2f}, {4.0f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.hold) + " s");
        WeaponRun run;
        ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
            // Without reloading, the count changes through the throw alone. The fall from 2 to 1
            // can then serve as the sign that the grenade has left the hand.
            game::WeaponProbe::magazine(g).doReload = false;
            game::WeaponProbe::magazine(g).ammo = 2;
            game::WeaponProbe::throwing(g).fireOnRelease = true;
            game::WeaponProbe::projectiles(g).projectilePoolIndex = test::kProjectileEntry;
            game::WeaponProbe::projectiles(g).projectileForce = 8.0f;
            game::WeaponProbe::projectiles(g).pullProjectileForce = true;
        }));
        run.HoldFire(true);
        run.h().Simulate(c.hold);
        run.HoldFire(false);
        const float released = engine::Time::time();
        // The release comes pullTime after the wind-up began at the earliest, the throw releaseTime later.
        const float earliest = std::max(0.5f - c.hold, 0.0f) + 0.5f;
        // A tap of 0.05 s gives 0.45 + 0.5 = 0.95 s, since the rest of the pull has to play out
        // first. A hold of 1.5 s leaves just the 0.5 s of releaseTime. Stopping 0.1 s short shows
        // that nothing leaves the hand too soon.
        run.h().Simulate(earliest - 0.1f);
        EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).ammo, 2) << "still in hand";
        // At most 30 frames are allowed here, so a throw that is half a second late fails instead
        // of being waited for.
        ASSERT_TRUE(run.h().StepUntil([&] { return game::WeaponProbe::magazine(run.gun()).ammo == 1; }, 30));
        EXPECT_NEAR(engine::Time::time() - released, earliest, 0.1f);
        GameObject* grenade = game::WeaponProbe::projectiles(run.gun()).projectile.Get();
        ASSERT_TRUE(grenade);
        EXPECT_NEAR(grenade->GetComponent<game::GrenadeObject>()->fuseTimeAmt, c.fuse, 0.05f);
        EXPECT_EQ(game::WeaponProbe::throwing(run.gun()).fireHoldMult, 0.0f) << "spent by the throw";
        // The fuse runs from the moment it leaves the hand.
        auto* explosive = grenade->GetComponent<ExplosiveObject>();
        // The two waits bracket the fuse: still whole 0.1 s before its end, and detonated 0.1 s
        // after it.
        run.h().Simulate(c.fuse - 0.1f);
        EXPECT_FALSE(explosive->detonated);
        run.h().Simulate(0.2f);
        EXPECT_TRUE(explosive->detonated);
    }
}

TEST(GrenadeThrow, DyingDuringTheWindUpDropsItAndKeepsTheGrenade) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({}, [](WeaponBehavior& g) {
        game::WeaponProbe::magazine(g).doReload = false;
        game::WeaponProbe::magazine(g).ammo = 1;
        game::WeaponProbe::throwing(g).fireOnRelease = true;
        game::WeaponProbe::projectiles(g).projectilePoolIndex = test::kProjectileEntry;
    }));
    run.HoldFire(true);
    // 0.8 s is longer than the pull of 0.5 s, so the grenade is fully wound up and a release would
    // throw it.
    run.h().Simulate(0.8f);
    ASSERT_TRUE(game::WeaponProbe::throwing(run.gun()).fireOnReleaseState);
    // The player has to be dead before the button is let go. In the other order the release would
    // belong to a living player and start the throw.
    game::FPSPlayerProbe::hitPoints(run.run().player()) = 0.0f;
    run.HoldFire(false);
    // This is three times releaseTime, long enough for a throw that was merely put off to show in
    // the ammunition.
    run.h().Simulate(1.5f);
    EXPECT_EQ(game::WeaponProbe::magazine(run.gun()).ammo, 1);
    EXPECT_FALSE(game::WeaponProbe::throwing(run.gun()).fireOnReleaseState);
    EXPECT_FALSE(game::WeaponProbe::projectiles(run.gun()).projectile.Get());
}

TEST(Blast, DamageFallsOffWithDistanceToNothingAtTheEdgeAndCoverStopsDamageAndPush) {
    WeaponRun run;
    const Vector3 c{kSite, 1.0f, 0.0f};
    // The targets stand in different directions from the bomb, so that none shields another.
    // Covered and Half are both 3.5 away, which leaves the wall at 1.5 as the reason for their
    // different damage.
    ASSERT_TRUE(run.Load(
        {Barrel("Bomb", c), Breakable("Near", c + Vector3(0, 0.7f, 0)),
         Breakable("Half", c + Vector3(3.5f, 0, 0)), Breakable("Loose", c + Vector3(0, 0, 3.5f), true),
         Breakable("Edge", c + Vector3(0, 0, 6.97f)), Breakable("Beyond", c + Vector3(0, 0, -8.0f)),
         Breakable("Covered", c + Vector3(-3.5f, 0, 0), true),
         Target("Wall", c + Vector3(-1.5f, 0, 0), "", game::Layers::kWorld, {0.2f, 3.0f, 3.0f})}));
    auto* bomb = run.Obj("Bomb").GetComponent<ExplosiveObject>();
    // The damage equals the barrel's 100 points exactly, so reaching zero must be enough to set it
    // off.
    bomb->ApplyDamage(100.0f);
    EXPECT_TRUE(bomb->detonated);
    run.h().Simulate(0.1f);
    EXPECT_EQ(Taken(run, "Half"), 0.0f) << "nothing before damageDelay";
    run.h().Simulate(0.15f);
    // The damage is 200 x (1 - distance / 7). At 0.7 that is 180 and at 3.5 it is 100. At 6.97 it
    // comes to about 0.86, which is below one point and so is dropped.
    EXPECT_NEAR(Taken(run, "Near"), 200.0f * 0.9f, 0.5f);
    EXPECT_NEAR(Taken(run, "Half"), 100.0f, 0.5f);
    EXPECT_EQ(Taken(run, "Edge"), 0.0f) << "below 1 point is not dealt";
    EXPECT_EQ(Taken(run, "Beyond"), 0.0f);
    EXPECT_EQ(Taken(run, "Covered"), 0.0f);
    // The vertical part is left out, because a loose body also falls and that would look like a
    // push.
    auto speed = [&](const char* name) {
        const Vector3 v = run.Obj(name).GetComponent<engine::Rigidbody>()->velocity();
        return std::hypot(v.x, v.z);
    };
    EXPECT_GT(speed("Loose"), 0.1f) << "pushed away";
    EXPECT_LT(speed("Covered"), 0.01f) << "no push through cover";
    EXPECT_EQ(run.Effect("Explosion").transform()->position(), c);
    run.h().Simulate(0.5f);
    EXPECT_FALSE(GameObject::Find("Bomb")) << "a placed explosive is removed once its sound is over";
}

TEST(Blast, OneBarrelSetsOffTheNextInReachEachAfterItsOwnDelay) {
    WeaponRun run;
    const Vector3 c{kSite, 1.0f, 0.0f};
    ASSERT_TRUE(run.Load({Barrel("First", c), Barrel("Second", c + Vector3(3.0f, 0, 0)),
                          Breakable("PastSecond", c + Vector3(9.0f, 0, 0))}));
    // Both pointers are fetched before the first blast. The second barrel is read again within
    // 0.25 s, before its own removal is due.
    auto* first = run.Obj("First").GetComponent<ExplosiveObject>();
    auto* second = run.Obj("Second").GetComponent<ExplosiveObject>();
    // PastSecond is 9 from the first barrel, outside its radius of 7, but 6 from the second.
    // Damage on it can therefore come from the second blast alone.
    first->ApplyDamage(150.0f);
    run.h().Simulate(0.25f);
    EXPECT_TRUE(second->detonated) << "200 x (1 - 3/7) is more than its 100 points";
    EXPECT_EQ(Taken(run, "PastSecond"), 0.0f) << "out of the first blast's reach";
    run.h().Simulate(0.25f);
    // 200 x (1 - 6/7) is about 28.6 points. It arrives in the second quarter of a second because
    // the second barrel waits out its own damageDelay after being hit.
    EXPECT_NEAR(Taken(run, "PastSecond"), 200.0f * (1.0f - 6.0f / 7.0f), 1.0f);
}

TEST(Arrow, SticksIntoWhatItHitsHurtsItBecomesAPickupAndARelaunchClearsThat) {
    WeaponRun run;
    const Vector3 c{kSite, 1.5f, 0.0f};
    // The crate has an edge of 1 and its centre is 3 ahead, so the face towards the arrow is at z
    // = 2.5.
    json crate = With(Target("Crate", c + Vector3(0, 0, 3.0f), "", game::Layers::kBreakable, {1, 1, 1}),
                      {{"type", "BreakableObject"}, {"hitPoints", kHealth}});
    ASSERT_TRUE(run.Load({crate}));
    GameObject* go = GameObject::Create("Arrow");
    go->transform()->SetPosition(c);
    auto* body = go->AddComponent<engine::Rigidbody>();
    // Without gravity the arrow flies straight along z, and the place where it stops depends on
    // the hit alone.
    body->SetUseGravity(false);
    go->AddComponent<engine::BoxCollider>();
    // The pickup starts disabled, as on an arrow in flight, so finding it enabled later must be
    // the work of the hit.
    go->AddComponent<game::AmmoPickup>()->SetEnabled(false);
    auto* arrow = go->AddComponent<game::ArrowObject>();
    arrow->rayMask = 1 << game::Layers::kBreakable;
    arrow->InitializeProjectile();
    // The extra damage and the velocity are set after InitializeProjectile, so nothing that call
    // resets can undo them.
    arrow->damageAddAmt = 10.0f;
    body->SetVelocity({0, 0, 10.0f});
    // At a speed of 10 the face is reached after about 0.25 s, which leaves the other half of this
    // time for the arrow to settle.
    run.h().Simulate(0.5f);
    ASSERT_TRUE(arrow->hit);
    EXPECT_TRUE(go->CompareTag("Usable"));
    EXPECT_TRUE(go->GetComponent<game::AmmoPickup>()->enabled()) << "collectable";
    EXPECT_TRUE(body->isKinematic());
    EXPECT_NEAR(go->transform()->position().z, 2.5f, 0.05f) << "at the crate's face";
    // Of the 60 points lost, 10 are the damageAddAmt set above and the rest is the arrow's default
    // damage.
    EXPECT_FLOAT_EQ(run.Obj("Crate").GetComponent<game::BreakableObject>()->hitPoints, kHealth - 60.0f);
    run.h().Simulate(0.5f);
    EXPECT_NEAR(go->transform()->position().z, 2.5f, 0.05f) << "a static host keeps it where it hit";

    // The same object is launched again, as happens with a reused projectile. Whatever the hit
    // changed has to be undone here, or a flying arrow could be picked up.
    arrow->InitializeProjectile();
    EXPECT_FALSE(arrow->hit);
    EXPECT_TRUE(go->CompareTag("Untagged"));
    EXPECT_FALSE(go->GetComponent<game::AmmoPickup>()->enabled());
    EXPECT_TRUE(go->GetComponent<engine::BoxCollider>()->isTrigger());
}

TEST(ThrownContent, BadFusesRadiiDamageAndWindUpsAreRefusedWithTheFieldNamed) {
    struct Case {
        json component;
        const char* field;
    };
    // 1e40 is a valid number in the scene text but exceeds the largest float, about 3.4e38. The
    // fuse and the hold limit are given together with the settings that put them to use: a
    // projectile entry and firing on release.
    const Case cases[] = {
        {{{"type", "ExplosiveObject"}, {"radius", 0}}, "radius"},
        {{{"type", "ExplosiveObject"}, {"radius", -3}}, "radius"},
        {{{"type", "ExplosiveObject"}, {"explosionDamage", -1}}, "explosionDamage"},
        {{{"type", "ExplosiveObject"}, {"damageDelay", 1e40}}, "damageDelay"},
        {{{"type", "ArrowObject"}, {"damage", -5}}, "damage"},
        {{{"type", "WeaponBehavior"}, {"projectilePoolIndex", 1}, {"fuseTime", 0}}, "fuseTime"},
        {{{"type", "WeaponBehavior"}, {"fireOnRelease", true}, {"maxHoldTime", 0}}, "maxHoldTime"},
        {{{"type", "WeaponBehavior"}, {"pullTime", -0.5}}, "pullTime"},
    };
    // One harness serves the whole table, so a refused scene must leave it able to load the next.
    // The valid scene at the end depends on that as well.
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component.dump());
        const json scene = {{"objects", {{{"name", "Thing"}, {"components", {c.component}}}}}};
        EXPECT_FALSE(h.LoadSceneText(scene.dump()));
        EXPECT_NE(h.lastError().find(c.field), std::string::npos) << h.lastError();
        // The object's name has to be in the message too, since a field name alone would not tell
        // which object in a large scene is meant.
        EXPECT_NE(h.lastError().find("Thing"), std::string::npos) << h.lastError();
    }
    // Zero stays valid where it means something: no push, no delay, no extra damage.
    const json fine = {{"objects",
                        {{{"name", "Thing"},
                          {"components",
                           {{{"type", "ExplosiveObject"}, {"blastForce", 0}, {"damageDelay", 0}},
                            {{"type", "ArrowObject"}, {"damageAdd", 0}, {"force", 0}}}}}}}};
    // This guards against checks that are too strict: zero is refused for a radius but must pass
    // for these fields.
    EXPECT_TRUE(h.LoadSceneText(fine.dump())) << h.lastError();
}

}  // namespace
