// Weapon effects: the surface tag chooses the impact effect and its sound (bullets and melee), the
// volume follows the weapon, bullet marks sit on the surface where they may and fade back into the
// pool, and the designer's sound lists are checked at load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/pool/mirr_object_pool.h"
#include "game/register_types.h"
#include "game/weapons/fade_out_decals.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"
#include "tests/support/harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using game::WeaponBehavior;
using test::Target;
using test::WeaponRun;

// The result is null when the object has no collider. The pointer stays useful after a change of
// tag, because the tag belongs to the object.
engine::Collider* ColliderOf(WeaponRun& run, const std::string& name) {
    return run.Obj(name).GetComponent<engine::Collider>();
}

// The effect and the sound are chosen separately. An untagged surface shows it: it borrows the
// Metal effect but plays the Other sound.
TEST(ImpactEffects, TheSurfaceTagChoosesTheEffectAndTheSound) {
    struct Case {
        const char* tag;
        const char* effect;  // the effect object moved to the impact
        const char* sound;   // surface whose clip plays (bullets, then melee)
        const char* meleeSound;
    };
    const Case cases[] = {
        {"Dirt", "Dirt", "Dirt", "Dirt"},     {"Metal", "Metal", "Metal", "Metal"},
        {"Wood", "Wood", "Wood", "Wood"},     {"Stone", "Stone", "Stone", "Stone"},
        {"Water", "Water", "Water", "Water"}, {"Glass", "Glass", "Glass", "Glass"},
        {"Flesh", "Flesh", "Flesh", "Flesh"}, {"Untagged", "Metal", "Other", "Other"},
    };
    WeaponRun run;
    nlohmann::json targets = nlohmann::json::array();
    float x = -20.0f;
    for (const Case& c : cases) {
        // The tag is also part of the target's name, which is how the loop below finds it. The
        // boxes are 1 wide and 3 apart, so they do not overlap.
        targets.push_back(Target(std::string("T") + c.tag, {x, 2, 10}, c.tag, 0, {1, 1, 1}));
        x += 3.0f;
    }
    ASSERT_TRUE(run.Load(targets));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        for (const bool melee : {false, true}) {
            // The point differs between the two passes, at a height of 1 for the bullet and 2 for
            // the strike. An effect left over from the bullet would fail the position check of the
            // strike.
            const Vector3 point(0.5f, 1.0f + (melee ? 1.0f : 0.0f), 3.0f);
            const engine::AssetPath clip = run.Sound(melee ? c.meleeSound : c.sound, melee);
            // The plays are counted as a difference, so sounds from earlier passes do not matter.
            const int before = run.PlayedAt(clip);
            EXPECT_TRUE(run.effects().ImpactEffects(ColliderOf(run, std::string("T") + c.tag), point, false,
                                                    melee, Vector3(0, 0, -1)));
            EXPECT_EQ(run.PlayedAt(clip), before + 1) << (melee ? "melee" : "bullet");
            engine::Transform* fx = run.Effect(c.effect).transform();
            EXPECT_NEAR(glm::length(fx->position() - point), 0.0f, 1e-4f);
            // The effect's up axis, not its forward axis, is turned to the surface normal.
            EXPECT_NEAR(glm::length(fx->up() - Vector3(0, 0, -1)), 0.0f, 1e-4f) << "faces the normal";
        }
    }
}

TEST(ImpactEffects, VolumeFollowsTheShooterAndAnEmptyFirstEntryKeepsTheLastSound) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({Target("Wall", {0, 2, 10}, "Metal")}));
    game::WeaponEffects& fx = run.effects();
    engine::Collider* wall = ColliderOf(run, "Wall");
    struct Case {
        const char* name;
        // An enemy's shot and a strike are at full volume whatever the weapon is; the other cases
        // depend on the cadence and the pellet count.
        bool npc, melee, semi;
        int pellets;
        float volume;
    };
    // Eight pellets play at 0.2, since their impacts come together. Automatic fire is at 0.8, and
    // a single semi-automatic shot at 1.
    const Case cases[] = {{"enemy shot", true, false, false, 1, 1.0f},
                          {"strike", false, true, false, 1, 1.0f},
                          {"shotgun", false, false, false, 8, 0.2f},
                          {"semi-automatic", false, false, true, 1, 1.0f},
                          {"automatic", false, false, false, 1, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same gun is used for the whole table, so both fields are written in each pass and no
        // value is left over from the case before.
        game::WeaponProbe::cadence(run.gun()).semiAuto = c.semi;
        game::WeaponProbe::projectiles(run.gun()).projectileCount = c.pellets;
        fx.ImpactEffects(wall, {0, 1, 9.75f}, c.npc, c.melee, {0, 0, -1});
        EXPECT_FLOAT_EQ(fx.hitVolumeAmt, c.volume);
    }
    const engine::AssetPath last = fx.hitSound;
    // The list is not empty but holds one entry without a path. Such an entry must not replace the
    // current sound, so the one from the Metal wall stays.
    fx.woodImpactSounds = {engine::AssetPath{}};
    run.Obj("Wall").SetTag("Wood");
    fx.ImpactEffects(wall, {0, 1, 9.75f}, false, false, {0, 0, -1});
    EXPECT_EQ(fx.hitSound, last);
}

TEST(BulletMarks, AreLeftOnSurfacesThatTakeThemAndSitOnTheSurface) {
    struct Case {
        const char* tag;
        int layer;
        bool marked;
    };
    // The last two walls carry the tag Dirt, which takes marks on layer 0. There it is the layer
    // that forbids the mark.
    const Case cases[] = {{"Dirt", 0, true},       {"Metal", 1, true},  {"Untagged", 0, true},
                          {"Flesh", 0, false},     {"Water", 0, false}, {"PickUp", 0, false},
                          {"NoHitMark", 0, false}, {"Dirt", 13, false}, {"Dirt", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " on layer " + std::to_string(c.layer));
        // A new run per case starts with no active marks, so the count is exactly 0 or 1 and the
        // new mark is the first object of its pool entry.
        WeaponRun run;
        ASSERT_TRUE(run.Load({Target("Wall", {0, 2, 10}, c.tag, c.layer, {4, 4, 1})}));
        engine::RaycastHit hit;
        // The ray is off the wall's centre on both axes, at 0.3 and 2.2. A mark placed at the
        // centre instead of the hit point would then be noticed.
        ASSERT_TRUE(engine::Physics::Raycast({0.3f, 2.2f, 0}, {0, 0, 1}, hit, 20.0f, ~(1 << 11)));
        run.effects().BulletMarks(hit, false);
        ASSERT_EQ(run.ActiveMarks(), c.marked ? 1 : 0);
        if (!c.marked) continue;
        GameObject* mark = game::MirrObjectPool::instance->objRegistry[test::kMarkEntry].pooledObjs[0].Get();
        EXPECT_EQ(mark->transform()->parent(), run.Obj("Wall").transform()) << "it moves with what it is on";
        // The wall is 1 thick around z = 10, so its front is at 9.5. The mark sits 0.025 before
        // it, towards the shooter.
        EXPECT_NEAR(mark->transform()->position().z, 9.5f - 0.025f, 1e-3f);
        EXPECT_NEAR(
            std::hypot(mark->transform()->position().x - 0.3f, mark->transform()->position().y - 2.2f), 0.0f,
            1e-3f)
            << "turned about the normal through the hit point";
        engine::Transform* decal = mark->transform()->GetChild(0);
        EXPECT_NEAR(glm::length(decal->up() - Vector3(0, 0, -1)), 0.0f, 1e-3f);
        // The size varies by up to a quarter either way, from 0.75 to 1.25. The world scale is
        // read, so a distortion inherited from the wall would show up here as well.
        const float grow = decal->lossyScale().x - 1.0f;
        EXPECT_LE(std::fabs(grow), 0.25f + 1e-4f);
        EXPECT_NEAR(decal->lossyScale().x, decal->lossyScale().z, 1e-4f) << "both surface axes alike";
    }
}

TEST(BulletMarks, FadeAfterTheirDurationAndGoBackToThePool) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({Target("Wall", {0, 2, 10}, "Dirt")}));
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit, 20.0f, ~(1 << 11)));
    run.effects().BulletMarks(hit, false);
    GameObject* mark = game::MirrObjectPool::instance->objRegistry[test::kMarkEntry].pooledObjs[0].Get();
    // The renderer is on the mark's child. The pointer can be kept through the fade because the
    // mark goes back to the pool and is not destroyed.
    auto* renderer = mark->transform()->GetChild(0)->gameObject()->GetComponent<engine::MeshRenderer>();
    run.h().Simulate(1.9f);  // markDuration is 2 in the fixture
    EXPECT_FLOAT_EQ(renderer->material.color.a, 1.0f);
    // 2.5 s have now passed, half a second into the fade. The wide range checks that the mark is
    // partly transparent without fixing the exact course of the fade.
    run.h().Simulate(0.6f);
    EXPECT_LT(renderer->material.color.a, 0.75f);
    EXPECT_GT(renderer->material.color.a, 0.25f);
    EXPECT_TRUE(mark->activeSelf());
    run.h().Simulate(1.7f);
    EXPECT_FALSE(mark->activeSelf());
    // The mark was a child of the wall. It has to return to the pool's own transform, or it would
    // share the wall's fate while waiting to be used again.
    EXPECT_EQ(mark->transform()->parent(), game::MirrObjectPool::instance->transform());
}

TEST(WeaponContent, BadDesignerValuesAreRefusedWithTheFieldNamed) {
    struct Case {
        const char* component;
        const char* field;
        // The value is kept as JSON so that one table can hold both numbers and an empty list.
        nlohmann::json value;
    };
    const Case cases[] = {{"WeaponBehavior", "fireRate", -0.1},
                          {"WeaponBehavior", "projectileCount", 0},
                          {"WeaponBehavior", "bulletsToReload", 0},
                          {"WeaponBehavior", "reloadTime", -1},
                          {"WeaponEffects", "metalImpactSounds", nlohmann::json::array()},
                          {"FadeOutDecals", "markDuration", -1},
                          {"AmmoPickup", "ammoToAdd", -5}};
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        nlohmann::json component = {{"type", c.component}, {c.field, c.value}};
        // The other sound lists are filled in, so that the empty metal list is what the load stops
        // at. Otherwise the error could name one of them instead.
        if (std::string(c.component) == "WeaponEffects") {
            for (const char* list :
                 {"defaultImpactSounds", "woodImpactSounds", "waterImpactSounds", "glassImpactSounds",
                  "fleshImpactSounds", "stoneImpactSounds", "defaultImpactSoundsMelee",
                  "metalImpactSoundsMelee", "woodImpactSoundsMelee", "fleshImpactSoundsMelee",
                  "stoneImpactSoundsMelee"})
                component[list] = {nullptr};
        }
        const nlohmann::json scene = {{"objects", {{{"name", "Thing"}, {"components", {component}}}}}};
        EXPECT_FALSE(h.LoadSceneText(scene.dump()));
        EXPECT_NE(h.lastError().find(c.field), std::string::npos) << h.lastError();
    }
}

}  // namespace
