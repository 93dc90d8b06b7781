// The mission's simple stationary enemy (its attack timer, its turn towards the target, its death by
// a headshot) and the NPC models' upper-body aim, switched by the AI as it shoots and runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/time.h"
#include "game/common/shot_target.h"
#include "game/enemies/body_rotate_segment_enemy.h"
#include "game/enemies/enemy_ai.h"
#include "game/register_types.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;
using nlohmann::json;
using test::Npc;
using test::NpcRun;

// The object starts inactive, so its EnemyAi does nothing until a test calls SetActive(true), and
// that call becomes the zero point of the timings. Keys in `enemy` are merged into the component's
// JSON: {"speed", 1.0} lands beside "type", and a repeated key would replace the earlier value.
json Turret(json enemy = json::object()) {
    json ai = {{"type", "EnemyAi"}};
    ai.update(enemy);
    return {{"name", "Turret"},
            {"active", false},
            {"transform", {{"position", {0, 0, 12}}}},
            {"components", {ai, {{"type", "CharacterDamage"}}}}};
}

// Expected hits lie at 1, 4 and 7 s after activation. The same recording then runs on past the
// death and past a re-activation, where the list of hits must not grow.
TEST(SimpleEnemy, HurtsOneHitPointEveryThreeSecondsFromOneSecondAfterEnablingUntilItDies) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.extra = {Turret()}}));
    game::FPSPlayer& player = run.vitals();
    run.Find("Turret")->SetActive(true);
    // Taken straight after activation, because the expected times count from there and not from
    // the scene load.
    const float start = engine::Time::time();
    std::vector<float> hitTimes;
    float last = player.HitPoints();
    // Steps the game until `until` seconds after `start`, not after the call: watch(14) following
    // watch(7.5) runs 6.5 s more. `hitTimes` and `last` live outside it, so successive calls form
    // one continuous record.
    const auto watch = [&](float until) {
        run.h().StepUntil(
            [&] {
                // A hit shows as a drop since the previous step. `last` is refreshed on each step,
                // so one hit is counted once, and hit points that rise in between do not hide the
                // next hit.
                if (player.HitPoints() < last) {
                    EXPECT_FLOAT_EQ(last - player.HitPoints(), 1.0f);
                    hitTimes.push_back(engine::Time::time() - start);
                }
                last = player.HitPoints();
                return engine::Time::time() - start >= until;
            },
            60 * 20);
    };
    // 7.5 s lies between the third hit at 7 s and the fourth that would come at 10 s, so the count
    // is not sensitive to small timing differences.
    watch(7.5f);
    // This has to be an ASSERT: the loop below indexes `expected`, which has three entries, by the
    // number of hits.
    ASSERT_EQ(hitTimes.size(), 3u);
    const float expected[] = {1.0f, 4.0f, 7.0f};
    for (size_t i = 0; i < hitTimes.size(); ++i) EXPECT_NEAR(hitTimes[i], expected[i], 0.05f) << i;

    run.Find("Turret")->GetComponent<game::CharacterDamage>()->HeadShot();
    EXPECT_TRUE(run.h().log().Contains("Dead"));
    // A living enemy would have hit again at 10 s and 13 s, so 14 s covers two missed attacks.
    watch(14.0f);
    EXPECT_EQ(hitTimes.size(), 3u) << "a dead enemy never hits again";
    // Activation normally starts the timer with a first hit one second later, here at about 15 s.
    // Watching until 17 s would catch a dead enemy whose timer was started again.
    run.Find("Turret")->SetActive(false);
    run.Find("Turret")->SetActive(true);
    watch(17.0f);
    EXPECT_EQ(hitTimes.size(), 3u) << "nor once its object is switched off and on";
}

// Two copies of the same enemy stand in the same place and differ in name and in the "Head" tag.
// Shots go straight to DeliverShot without aiming, so the tag of the object struck decides the
// outcome.
TEST(SimpleEnemy, APlayersShotOnItsHeadEndsItAndAShotElsewhereGlancesOff) {
    NpcRun run;
    json head = Turret();
    head["name"] = "Pod";
    head["tag"] = "Head";
    json body = Turret();
    ASSERT_TRUE(run.Load({.extra = {head, body}}));
    run.Find("Pod")->SetActive(true);
    run.Find("Turret")->SetActive(true);
    // One shot value serves all three deliveries, which leaves the struck object and its state as
    // the difference between them. The callback passed with it counts how often a hit is reported
    // back.
    const game::PlayerShot shot{10.0f, {0, 0, 1}, {0, 1, 0}, run.vitals().transform()};
    int hurt = 0;
    game::DeliverShot(*run.Find("Turret"), shot, [&] { ++hurt; });
    EXPECT_EQ(hurt, 0);
    EXPECT_FALSE(run.Find("Turret")->GetComponent<game::EnemyAi>()->dead());
    game::DeliverShot(*run.Find("Pod"), shot, [&] { ++hurt; });
    EXPECT_EQ(hurt, 1) << "the hit marker shows";
    EXPECT_TRUE(run.Find("Pod")->GetComponent<game::EnemyAi>()->dead());
    game::DeliverShot(*run.Find("Pod"), shot, [&] { ++hurt; });
    EXPECT_EQ(hurt, 1) << "a dead enemy takes no more shots";
    const float hp = run.vitals().HitPoints();
    // No time has been simulated since activation, so neither enemy has reached its first hit at 1
    // s. The Turret is still alive here and is stopped by deactivation, while the Pod is stopped
    // by death; 1.5 s would reveal a hit from either.
    run.Find("Turret")->SetActive(false);
    run.h().Simulate(1.5f);
    EXPECT_FLOAT_EQ(run.vitals().HitPoints(), hp) << "neither the dead one nor the one switched off hits";
}

TEST(SimpleEnemy, SwitchingItOffStopsTheTimerAndOnStartsOneTimerAfresh) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.extra = {Turret()}}));
    game::FPSPlayer& player = run.vitals();
    const float hp = player.HitPoints();
    run.Find("Turret")->SetActive(true);
    // Stops short of the first hit, due at 1 s, so the timer is under way when the component is
    // disabled.
    run.h().Simulate(0.8f);
    auto* enemy = run.Find("Turret")->GetComponent<game::EnemyAi>();
    enemy->SetEnabled(false);
    // The interrupted timer would have fired 0.2 s into this wait if disabling had not stopped it.
    run.h().Simulate(2.0f);
    EXPECT_FLOAT_EQ(player.HitPoints(), hp);
    // On, off and on again within one step: if a disabled timer survived, two would run side by
    // side and the player would lose 2 hit points instead of 1.
    enemy->SetEnabled(true);
    enemy->SetEnabled(false);
    enemy->SetEnabled(true);
    // Just past the first hit at 1 s and well before the second at 4 s, so a single timer costs
    // exactly one hit point.
    run.h().Simulate(1.1f);
    EXPECT_FLOAT_EQ(player.HitPoints(), hp - 1.0f) << "one timer, a second after enabling";
}

// No "target" key is given, so the turn must come from the enemy's own fallback. At a speed of 10,
// one second allows about 10 radians, far more than the half turn of 3.14 that is the most it
// could need.
TEST(SimpleEnemy, WithNoTargetNamedItFacesThePlayer) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.extra = {Turret({{"speed", 10.0}})}}));
    run.Find("Turret")->SetActive(true);
    run.h().Simulate(1.0f);
    const Vector3 toPlayer =
        run.vitals().transform()->position() - run.Find("Turret")->transform()->position();
    const Vector3 f = run.Find("Turret")->transform()->forward();
    // The height difference is removed before comparing, since the enemy turns on the level. A dot
    // product above 0.999 means the two directions are within about 2.6 degrees.
    EXPECT_GT(glm::dot(f, engine::Math::Normalized(Vector3(toPlayer.x, 0, toPlayer.z))), 0.999f);
}

// The Mark is 10 units along x from the Turret at the same z, a quarter turn or 1.5708 radians
// from its starting direction, and 6 units higher, which would show up as pitch if height were not
// ignored.
TEST(SimpleEnemy, TurnsTowardsItsTargetOnTheLevelAtItsTurnRate) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.extra = {Turret({{"speed", 1.0}, {"target", "Mark"}}),
                                    {{"name", "Mark"}, {"transform", {{"position", {10, 6, 12}}}}}}}));
    run.Find("Turret")->SetActive(true);
    engine::Transform* turret = run.Find("Turret")->transform();
    const auto yawFromStart = [&] {
        const Vector3 f = turret->forward();
        EXPECT_NEAR(f.y, 0.0f, 1e-4f) << "it never pitches up to a target above it";
        // Yaw measured from +z towards +x, so the starting direction reads 0 and the direction of
        // the Mark reads 1.5708.
        return std::atan2(f.x, f.z);
    };
    run.h().Simulate(0.5f);
    EXPECT_NEAR(yawFromStart(), 0.5f, 0.03f);
    // Two seconds at 1 radian per second would allow 2.0 radians; the expected 1.5708 shows that
    // the turn ends on the target and does not overshoot.
    run.h().Simulate(1.5f);
    EXPECT_NEAR(yawFromStart(), 1.5708f, 1e-3f) << "and stops once it faces the target";
}

// The first case has more turn allowed than needed, so it ends on the target direction but keeps
// the length 2 of `from`. The second allows no turn and returns `from`. The third has opposite
// directions, which define no turning plane of their own; turning a quarter about the up axis ends
// on the x axis.
TEST(SimpleEnemy, RotateTowardsKeepsLengthAndTurnsAboutUpWhenOpposite) {
    const struct {
        Vector3 from, to;
        float maxRadians;
        Vector3 expected;
    } cases[] = {
        {{0, 0, 2}, {1, 0, 0}, 10.0f, {2, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, 0.0f, {0, 0, 1}},
        {{0, 0, 1}, {0, 0, -1}, 1.5707963f, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vector3 r = game::detail::RotateTowards(c.from, c.to, c.maxRadians);
        EXPECT_NEAR(glm::length(r), glm::length(c.from), 1e-5f);
        // Taking the absolute value accepts either sense of rotation: for the opposite pair both
        // +x and -x are a quarter turn about up.
        EXPECT_NEAR(std::abs(glm::dot(glm::normalize(r), glm::normalize(c.expected))), 1.0f, 1e-4f)
            << r.x << " " << r.y << " " << r.z;
    }
}

// An animator-driven hunter whose model hangs under a pivot (the object the shooting pose turns),
// with the upper-body aim on the model tilting its body part.
json TopHunter() {
    json npc = Npc({.name = "Hunter",
                    .position = {0, 0, 26},
                    .ragdoll = false,
                    .ai = {{"huntPlayer", true},
                           {"isTopCharacter", true},
                           {"useAnimator", true},
                           {"objectWithAnims", "Hunter/Pivot/Model"}}});
    // Works on a copy of the fixture's first child, the model. Once it hangs under Pivot its path
    // becomes Hunter/Pivot/Model, which is why "objectWithAnims" and "rotateSegment" are written
    // with Pivot in them.
    json model = npc["children"][0];
    model["components"].push_back({{"type", "Animator"}});
    model["components"].push_back({{"type", "BodyRotateSegmentEnemy"},
                                   {"rotateSegment", "Hunter/Pivot/Model/Body"},
                                   {"segmentRotateDegree", 15}});
    // Assigning the list replaces the children the fixture made, so the model is found under Pivot
    // and not a second time directly under Hunter.
    npc["children"] = {{{"name", "Pivot"}, {"children", {model}}}};
    return npc;
}

TEST(UpperBodyAim, TheAiSwitchesItOffWhileRunningAndOnToShootTiltingTheBodyByThePivotsPose) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {TopHunter()}}));
    auto* aim = run.Find("Hunter/Pivot/Model")->GetComponent<game::BodyRotateSegmentEnemy>();
    ASSERT_NE(aim, nullptr);
    // Waiting for the aim to go off first matters: a component still enabled from loading would
    // satisfy the next wait before the hunter had shot at all.
    ASSERT_TRUE(run.h().StepUntil([&] { return !aim->enabled(); }, 60 * 5)) << "off as the hunter runs in";
    const float hp = run.vitals().HitPoints();
    ASSERT_TRUE(run.h().StepUntil([&] { return aim->enabled(); }, 60 * 15)) << "on as it shoots";
    // One more step lets the freshly enabled aim apply its rotation to the body before the angles
    // are read.
    run.h().Step(1);
    const Vector3 pivot = run.Find("Hunter/Pivot")->transform()->localEulerAngles();
    EXPECT_NEAR(pivot.y, 30.0f, 0.01f) << "the shooting pose turns the pivot";
    const Vector3 body = run.Find("Hunter/Pivot/Model/Body")->transform()->localEulerAngles();
    // x comes from "segmentRotateDegree", 15. The other two are taken from the pivot with the axes
    // changed over: the body's y follows the pivot's x, and its z follows the pivot's z.
    EXPECT_NEAR(body.x, 15.0f, 0.05f);
    EXPECT_NEAR(body.y, pivot.x, 0.05f);
    EXPECT_NEAR(body.z, pivot.z, 0.05f);
    EXPECT_TRUE(run.h().StepUntil([&] { return run.vitals().HitPoints() < hp; }, 60 * 5)) << "and hits";
}

// Loading must fail as a whole, and the error must name the missing field so that a scene author
// can find it. The harness is built directly because no player or NPC is needed.
TEST(UpperBodyAim, ASegmentIsRequired) {
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    EXPECT_FALSE(h.LoadSceneText(
        R"({"objects": [{"name": "M", "components": [{"type": "BodyRotateSegmentEnemy"}]}]})"));
    EXPECT_NE(h.lastError().find("rotateSegment"), std::string::npos) << h.lastError();
}

}  // namespace
