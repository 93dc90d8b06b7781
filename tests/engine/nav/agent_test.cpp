// Agents as the game's characters use them, through whole engine frames of 1/60 s: walking to a
// destination and stopping, going around walls and each other, standing off the mesh, warping,
// holding still, turning, and freezing with the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/time.h"
#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

// Gives agents destinations on a small baked level, steps whole frames and judges them mainly by
// where their objects end up. The fixture bakes the level in its constructor, so the mesh is there
// before a test adds an agent; one test removes it again to try the other order. Arrived() is the
// common sign of a finished walk, waited for with StepUntil, while Simulate runs a given stretch
// of time. NavCrowdSize builds its own harness and module, because the crowd's size is set when
// the module is made.
constexpr float kWallHalf = 6.0f;

class NavAgentTest : public NavTest {
protected:
    NavAgentTest() {
        engine::NavGeometry g = Floor();
        AddWall(g, kWallHalf);
        g.AddBox({15, 0.5f, 15}, {4, 1, 4});  // a block with a walkable top no way leads up to
        Bake(g);
    }
    // The speed is part of the condition because an agent can be within its stopping distance
    // while it is still braking. With a stopping distance of 0 the remaining distance has to come
    // down to 0 itself, not just near it.
    bool Arrived(const engine::NavMeshAgent* a) const {
        return !a->pathPending() && a->remainingDistance() <= a->stoppingDistance &&
               glm::length(a->velocity()) < 0.01f;
    }
};

TEST_F(NavAgentTest, AnAgentWalksToItsDestinationAndStopsWithinTheStoppingDistance) {
    for (float stopping : {0.0f, 2.0f}) {
        engine::NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
        a->stoppingDistance = stopping;
        a->speed = 4.0f;
        const Vector3 goal(-8, 0, 10);
        ASSERT_TRUE(a->SetDestination(goal));
        EXPECT_TRUE(a->hasPath());
        EXPECT_FALSE(a->pathPending());
        EXPECT_NEAR(a->remainingDistance(), 10.0f, 0.1f);

        harness.Step(1);
        EXPECT_GT(Pos(a).z, 0.0f) << "the agent moves its object from the first frame";
        // 10 m at a speed of 4 takes at least 2.5 s; 600 frames allow 10 s, so running out means
        // the agent is stuck and not merely slow.
        ASSERT_TRUE(harness.StepUntil([&] { return Arrived(a); }, 600)) << "stopping " << stopping;
        const float left = Flat(Pos(a), goal);
        EXPECT_LE(left, stopping + 0.05f) << "stopping " << stopping;
        // For a stopping distance of 2 the agent must end between 1.75 and 2.05 from the goal. For
        // 0 this lower bound is negative and cannot fail, so only the upper one counts.
        EXPECT_GE(left, stopping - 0.25f) << "it brakes to stop at the distance, stopping " << stopping;
        EXPECT_TRUE(a->hasPath());
        // And it stays there.
        const Vector3 rest = Pos(a);
        harness.Simulate(1.0f);
        EXPECT_LT(glm::distance(Pos(a), rest), 0.01f);
        // The second round starts a new walker on the same spot, so the first has to be gone by
        // then.
        engine::Destroy(a->gameObject());
        harness.Step(1);
    }
}

TEST_F(NavAgentTest, AnAgentGoesAroundAWallOnTheWayToTheOtherSide) {
    engine::NavMeshAgent* a = Agent("Walker", {-5, 0, 0});
    a->speed = 6.0f;
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    // Straight across is 10 m. Around an end 6 m to the side, each half is at least the root of 5
    // * 5 + 6 * 6, about 7.8, so the way is over 15 and 14 tells the two apart.
    EXPECT_GT(a->remainingDistance(), 14.0f);
    float walked = 0.0f;
    Vector3 last = Pos(a);
    // The wall is checked in the condition, and so on each frame, since an agent that cut through
    // it would still arrive. The check is an EXPECT because ASSERT cannot be used in a lambda that
    // returns a bool.
    ASSERT_TRUE(harness.StepUntil([&] {
        EXPECT_FALSE(InsideWall(Pos(a), kWallHalf, 0.3f)) << Pos(a).x << " " << Pos(a).z;
        walked += glm::distance(last, Pos(a));
        last = Pos(a);
        return Arrived(a);
    }));
    EXPECT_LT(Flat(Pos(a), {5, 0, 0}), 0.1f);
    EXPECT_GT(walked, 14.0f);
}

TEST_F(NavAgentTest, TwoAgentsCrossingStepAsideForEachOther) {
    engine::NavMeshAgent* a = Agent("A", {-8, 0, -15});
    engine::NavMeshAgent* b = Agent("B", {8, 0, -15});
    for (auto* agent : {a, b}) agent->speed = 3.0f;
    ASSERT_TRUE(a->SetDestination({8, 0, -15}));
    ASSERT_TRUE(b->SetDestination({-8, 0, -15}));
    float closest = 1e9f, aside = 0.0f;
    ASSERT_TRUE(harness.StepUntil([&] {
        closest = std::min(closest, Flat(Pos(a), Pos(b)));
        // Both walk along z = -15, so the distance from that line is how far an agent stepped
        // aside. The larger of the two is kept, as it does not matter which one gives way.
        aside = std::max({aside, std::fabs(Pos(a).z + 15), std::fabs(Pos(b).z + 15)});
        return Arrived(a) && Arrived(b);
    }));
    // Their radii are 0.5 each: they pass without overlapping, off the straight line between them.
    EXPECT_GT(closest, 0.9f);
    EXPECT_GT(aside, 0.3f);
    EXPECT_LT(Flat(Pos(a), {8, 0, -15}), 0.1f);
    EXPECT_LT(Flat(Pos(b), {-8, 0, -15}), 0.1f);
}

TEST_F(NavAgentTest, WithoutAvoidanceTheyBlockEachOtherRatherThanWalkThrough) {
    engine::NavMeshAgent* a = Agent("A", {-8, 0, -15});
    engine::NavMeshAgent* b = Agent("B", {8, 0, -15});
    float closest = 1e9f;
    for (auto* agent : {a, b})
        agent->obstacleAvoidanceType = engine::ObstacleAvoidanceType::NoObstacleAvoidance;
    a->SetDestination({8, 0, -15});
    b->SetDestination({-8, 0, -15});
    // There is no arrival to wait for, so a fixed 9 s is run. The step is in the loop's increment,
    // which means the distance is also taken once before the first frame.
    for (int frame = 0; frame < 9 * 60; ++frame, harness.Step(1))
        closest = std::min(closest, Flat(Pos(a), Pos(b)));
    EXPECT_GT(closest, 0.9f);
    // A starts on the left of B, so this order turns around as soon as one gets past the other, by
    // whatever route.
    EXPECT_LT(Pos(a).x, Pos(b).x) << "head on, neither gets past the other";
}

TEST_F(NavAgentTest, AnUnreachableDestinationLeadsAsCloseAsItCanAndANowhereOneIsRefused) {
    engine::NavMeshAgent* a = Agent("Walker", {5, 0, 15});
    ASSERT_TRUE(a->SetDestination({15, 1, 15}));
    EXPECT_EQ(a->pathStatus(), engine::NavMeshPathStatus::PathPartial);
    ASSERT_TRUE(harness.StepUntil([&] { return Arrived(a); }, 600));
    // The block reaches 2 m from its centre and the agent's radius adds 0.5, so coming from the
    // west it stops near x = 12.5. The height check below rules out that it got on top.
    EXPECT_NEAR(Flat(Pos(a), {15, 0, 15}), 2.5f, 0.3f) << "at the block's foot, a radius from its side";
    EXPECT_LT(Pos(a).y, 0.1f);

    const Vector3 end = a->destination();
    EXPECT_FALSE(a->SetDestination({0, 0, 60}));
    EXPECT_TRUE(a->hasPath()) << "the path it had is kept";
    EXPECT_EQ(a->destination(), end);
}

TEST_F(NavAgentTest, AnAgentOffTheMeshSaysSoAndStaysPut) {
    engine::NavMeshAgent* a = Agent("Lost", {0, 0, 40});
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({-8, 0, 0}));
    EXPECT_FALSE(a->SetDestination({-8, 0, 0}));
    EXPECT_EQ(harness.log().CountContaining("NavMeshAgent on \"Lost\""), 1);  // once, not per call
    EXPECT_FALSE(a->hasPath());
    harness.Simulate(1.0f);
    EXPECT_EQ(Pos(a), Vector3(0, 0, 40));
    EXPECT_EQ(a->velocity(), Vector3(0.0f));
    EXPECT_EQ(nav.AgentsOnMesh(), 0);
}

TEST_F(NavAgentTest, WarpPlacesTheAgentAtOnceAndDropsItsPath) {
    engine::NavMeshAgent* lost = Agent("Lost", {0, 0, 40});
    ASSERT_FALSE(lost->isOnNavMesh());
    EXPECT_TRUE(lost->Warp({-10, 0.3f, 10}));
    EXPECT_TRUE(lost->isOnNavMesh());
    // The warp was asked for at a height of 0.3; the full distance, height included, shows that
    // the object was brought down to the mesh.
    EXPECT_LT(glm::distance(Pos(lost), {-10, 0, 10}), 0.1f) << "the object is put on the mesh";

    ASSERT_TRUE(lost->SetDestination({-10, 0, -10}));
    // Gets the agent moving, so that the next warp has both a path and a speed to drop. Anything
    // left of either would carry it away from (10, 10) in the half second after the warp.
    harness.Simulate(0.5f);
    EXPECT_TRUE(lost->Warp({10, 0, 10}));
    EXPECT_FALSE(lost->hasPath());
    EXPECT_LT(Flat(Pos(lost), {10, 0, 10}), 0.01f);
    harness.Simulate(0.5f);
    EXPECT_LT(Flat(Pos(lost), {10, 0, 10}), 0.01f) << "no path: it stays where it was warped";

    EXPECT_FALSE(lost->Warp({0, 0, 60}));
    EXPECT_TRUE(lost->isOnNavMesh()) << "a failed warp moves nothing";
    EXPECT_LT(Flat(Pos(lost), {10, 0, 10}), 0.01f);
}

TEST_F(NavAgentTest, MovingTheObjectByHandTeleportsTheAgentOnItsWay) {
    engine::NavMeshAgent* a = Agent("Walker", {-10, 0, -10});
    ASSERT_TRUE(a->SetDestination({10, 0, 15}));
    harness.Simulate(0.5f);
    // Writes the transform directly, without Warp(), while the agent is walking. Unlike a warp
    // this keeps the path.
    a->transform()->SetPosition({8, 0, 15});
    harness.Step(1);
    EXPECT_LT(Flat(Pos(a), {8, 0, 15}), 0.2f) << "the agent continues from where it was put";
    EXPECT_TRUE(a->hasPath());
    // From its new place 2 m are left, so 120 frames are enough. The whole way from the start is
    // about 32 m, which it could not have walked in that time.
    EXPECT_TRUE(harness.StepUntil([&] { return Arrived(a); }, 120));
    EXPECT_LT(Flat(Pos(a), {10, 0, 15}), 0.1f);
}

TEST_F(NavAgentTest, StoppedAgentsAndAFrozenGameHoldStill) {
    struct Case {
        const char* what;
        std::function<void(engine::NavMeshAgent*)> hold, release;
    };
    const Case cases[] = {
        {"isStopped", [](engine::NavMeshAgent* a) { a->Stop(); },
         [](engine::NavMeshAgent* a) { a->Resume(); }},
        {"speed 0", [](engine::NavMeshAgent* a) { a->speed = 0; },
         [](engine::NavMeshAgent* a) { a->speed = 3.5f; }},
        {"time scale 0", [](engine::NavMeshAgent*) { engine::Time::SetTimeScale(0); },
         [](engine::NavMeshAgent*) { engine::Time::SetTimeScale(1); }},
    };
    for (const Case& c : cases) {
        engine::NavMeshAgent* a = Agent("Walker", {-10, 0, -15});
        a->acceleration = 60.0f;  // stops within a frame or two, as the game's characters do
        ASSERT_TRUE(a->SetDestination({10, 0, -15}));
        harness.Simulate(0.5f);
        c.hold(a);
        harness.Simulate(0.2f);  // braking
        // Taken only after the braking time, so that the short slide to a halt does not count as
        // movement.
        const Vector3 held = Pos(a);
        harness.Simulate(1.0f);
        EXPECT_LT(glm::distance(Pos(a), held), 0.01f) << c.what;
        EXPECT_TRUE(a->hasPath()) << c.what << ": the path is kept";
        // Has to run before the next case: the time scale is set for the whole game and not for
        // one agent, and left at 0 it would freeze whatever follows. No new destination is given,
        // so walking on proves that the old path was kept.
        c.release(a);
        harness.Simulate(0.5f);
        EXPECT_GT(Pos(a).x, held.x + 0.5f) << c.what << ": it walks on";
        engine::Destroy(a->gameObject());
        harness.Step(1);
    }
}

TEST_F(NavAgentTest, TurningIsTheAgentsOrTheGamesAsUpdateRotationSays) {
    engine::NavMeshAgent* turned = Agent("Turned", {-10, 0, -15});
    engine::NavMeshAgent* own = Agent("OwnTurning", {-10, 0, 15});
    own->updateRotation = false;
    own->transform()->SetEulerAngles({0, 180, 0});  // faces -Z, and keeps facing it
    // The turn from +Z to +X is 90 degrees and takes a quarter of a second at this rate, well
    // within the second simulated. A forward.x above 0.99 means within about 8 degrees of the
    // heading.
    turned->angularSpeed = 360.0f;
    ASSERT_TRUE(turned->SetDestination({10, 0, -15}));  // toward +X
    ASSERT_TRUE(own->SetDestination({10, 0, 15}));
    harness.Simulate(1.0f);
    EXPECT_GT(turned->transform()->forward().x, 0.99f);
    EXPECT_LT(own->transform()->forward().z, -0.99f);
    EXPECT_GT(Pos(own).x, -8.0f) << "it walks all the same";
}

TEST_F(NavAgentTest, AnAgentEnabledBeforeTheMeshIsPlacedWhenItArrives) {
    // Takes away the mesh that the fixture baked, so that the agent is enabled with nothing to
    // stand on.
    nav.SetMesh(nullptr);
    engine::NavMeshAgent* a = Agent("Early", {-10, 0.5f, -10});
    EXPECT_FALSE(a->isOnNavMesh());
    engine::NavGeometry g = Floor();
    Bake(g);
    // No frame is run after the bake: setting a new mesh has to place the waiting agents itself.
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(glm::distance(Pos(a), {-10, 0, -10}), 0.1f) << "snapped onto the mesh";
}

}  // namespace
}  // namespace nav_test

namespace nav_test {
namespace {

TEST(NavCrowdSize, AgentsBeyondTheCrowdsSizeStayPutAndSaySoOnce) {
    test::Harness harness(NavHarnessOptions());
    engine::NavModule nav({.maxAgents = 2});
    harness.engine().AddModule(&nav);
    nav.Bake(Floor(), {});
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Agent" + std::to_string(i));
        // The agents stand at x = -5, 0 and 5, all on the floor, so only the order they are added
        // in decides which one finds the crowd full.
        go->transform()->SetPosition({-5.0f + 5.0f * static_cast<float>(i), 0, 0});
        agents.push_back(go->AddComponent<engine::NavMeshAgent>());
    }
    EXPECT_TRUE(agents[0]->isOnNavMesh());
    EXPECT_TRUE(agents[1]->isOnNavMesh());
    EXPECT_FALSE(agents[2]->isOnNavMesh());
    // Each move of the object is a new chance to place the agent, and so a new chance to report.
    // Ten moves against a full crowd must still leave one message in the log.
    for (int frame = 0; frame < 10; ++frame) {
        agents[2]->transform()->SetPosition(
            {5.0f, 0, static_cast<float>(frame) * 0.1f});  // game code moving it
        harness.Step(1);
    }
    EXPECT_EQ(harness.log().CountContaining("NavSettings::maxAgents"), 1);
    // Room made: the next move puts it on the mesh.
    engine::Destroy(agents[0]->gameObject());
    harness.Step(1);
    agents[2]->transform()->SetPosition({5, 0, 3});
    harness.Step(1);
    EXPECT_TRUE(agents[2]->isOnNavMesh());
    // nav is declared after harness and is therefore destroyed first, so the engine has to let go
    // of its pointer before the test ends.
    harness.engine().RemoveModule(&nav);
}

}  // namespace
}  // namespace nav_test
