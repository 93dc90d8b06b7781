// The origin shift: once the player is far enough out, the world moves back under it and every piece
// that holds a position stays where it was relative to the player: an NPC walking its path (and the
// path's next corner), a pooled object, live particles, the physics floor, the navigation queries;
// screen overlays stay put, and a frozen game does not shift.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/pool/mirr_object_pool.h"
#include "game/world/moving_ground.h"
#include "game/world/world_recenter.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* what) {
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                             << b.x << ", " << b.y << ", " << b.z << ")";
}

struct Far {
    test::NpcRun run;
    game::WorldRecenter* recenter = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::GameObject* pooled = nullptr;
    engine::ParticleSystem* sparks = nullptr;
    engine::GameObject* overlay = nullptr;

    // The player 8.5 out at (6, 1, 6) with a threshold of 8; an NPC walking away from it.
    bool Load() {
        test::NpcScene scene;
        scene.playerStart = {6.0f, 1.0f, 6.0f};
        scene.npcs.push_back(test::Npc({.name = "Walker", .position = {-5, 0, 10}, .faction = 1}));
        scene.extra.push_back(
            {{"name", "Fade"}, {"layer", "Overlay"}, {"transform", {{"position", {1, 2, 3}}}}});
        scene.extra.push_back({{"name", "LiftBottom"}, {"transform", {{"position", {-8, 0.5, -8}}}}});
        scene.extra.push_back({{"name", "Lift"},
                               {"transform", {{"position", {-8, 3, -8}}}},
                               {"components",
                                {{{"type", "BoxCollider"}, {"size", {2, 0.3, 2}}},
                                 {{"type", "MovingElevator"}, {"pointB", "LiftBottom"}, {"speed", 0.02}}}}});
        if (!run.Load(scene)) return false;
        recenter = run.player().walker().gameObject()->AddComponent<game::WorldRecenter>();
        recenter->threshold = 1000.0f;  // armed below, once everything is in place
        agent = run.Find("Walker")->GetComponent<engine::NavMeshAgent>();
        pooled =
            game::MirrObjectPool::instance->SpawnPooledObj(0, {3, 0.5f, 4}, engine::Quaternion(1, 0, 0, 0));
        engine::GameObject* fx = engine::GameObject::Create("Sparks");
        fx->transform()->SetPosition({2, 1, 2});
        sparks = fx->AddComponent<engine::ParticleSystem>();
        sparks->startSpeed = 0.0f;
        sparks->startLifetime = 10.0f;
        sparks->Emit(4);
        overlay = run.Find("Fade");
        return agent && pooled && agent->SetDestination({-15, 0, -15});
    }
};

TEST(WorldRecenter, ShiftsTheWorldBackAndEveryPositionHoldingPieceStaysConsistent) {
    Far far;
    ASSERT_TRUE(far.Load());
    test::NpcRun& run = far.run;
    engine::Transform* player = run.player().walker().transform();
    engine::Transform* npc = run.Find("Walker")->transform();
    run.h().Simulate(0.5f);
    ASSERT_TRUE(far.agent->hasPath());

    const Vector3 p0 = player->position();
    const Vector3 npc0 = npc->position() - p0;
    const Vector3 corner0 = far.agent->steeringTarget() - p0;
    const Vector3 destination0 = far.agent->destination() - p0;
    const Vector3 pooled0 = far.pooled->transform()->position() - p0;
    const Vector3 spark0 = far.sparks->particles().at(0).position - p0;
    const Vector3 overlay0 = far.overlay->transform()->position();
    auto* lift = run.Find("Lift")->GetComponent<game::MovingElevator>();
    const Vector3 liftTop0 = lift->pointA - p0;
    far.recenter->threshold = 8.0f;
    run.h().Step(1);

    const Vector3 p1 = player->position();
    ASSERT_LT(glm::length(p1), 0.1f) << "the player is back at the origin";
    EXPECT_GT(far.recenter->worldRecenterTime, 0.0f);
    // The NPC walks on during the frame: a step's worth of slack.
    ExpectNear(npc->position() - p1, npc0, 0.15f, "the NPC");
    ExpectNear(far.agent->steeringTarget() - p1, corner0, 0.01f, "the path's next corner");
    ExpectNear(far.agent->destination() - p1, destination0, 0.01f, "the path's end");
    ExpectNear(far.pooled->transform()->position() - p1, pooled0, 0.01f, "the pooled object");
    ExpectNear(far.sparks->particles().at(0).position - p1, spark0, 0.01f, "a live particle");
    ExpectNear(far.overlay->transform()->position(), overlay0, 1e-4f, "the overlay stays put");
    ExpectNear(lift->pointA - p1, liftTop0, 0.01f, "the elevator's upper turning point");

    // The floor is where the player stands, for queries and for the mesh alike.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(p1, {0, -1, 0}, hit, 5.0f));
    EXPECT_NEAR(hit.point.y, p1.y - 1.0f, 0.05f);
    engine::NavMeshHit onMesh;
    ASSERT_TRUE(engine::NavMesh::SamplePosition(npc->position(), onMesh, 1.0f));
    EXPECT_NEAR(onMesh.position.y, p1.y - 1.0f, 0.2f) << "the mesh moved with the floor";

    // A second later the NPC is still on the mesh and has walked on from where the shift left it.
    const Vector3 npc1 = npc->position();
    const float health = run.player().player().HitPoints();
    run.h().Simulate(1.0f);
    EXPECT_TRUE(far.agent->isOnNavMesh());
    EXPECT_LT(glm::length(npc->position() - npc1), far.agent->speed + 0.2f) << "no jump";
    EXPECT_NEAR(player->position().y, p1.y, 0.05f) << "no fall";
    EXPECT_NEAR(run.player().walker().airborne.fallStartLevel, p1.y, 0.2f);
    EXPECT_EQ(run.player().player().HitPoints(), health) << "no fall damage";
}

TEST(WorldRecenter, AFrozenGameDoesNotShift) {
    Far far;
    ASSERT_TRUE(far.Load());
    engine::Transform* player = far.run.player().walker().transform();
    const Vector3 before = player->position();
    engine::Time::SetTimeScale(0.0f);
    far.recenter->threshold = 8.0f;
    far.run.h().Step(3);
    EXPECT_EQ(player->position(), before);
    engine::Time::SetTimeScale(1.0f);
    far.run.h().Step(1);
    EXPECT_LT(glm::length(player->position()), 0.1f);
}

}  // namespace
