// Scene queries against a small level: where each kind of query hits, what it reports, and how the
// layer mask and the trigger choice change that. Queries see the level as game code left it.
#include <algorithm>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
namespace Physics = engine::Physics;

// Layers become mask bits as 1 << layer, so layer 8 is bit 256 and ~(1 << kWallLayer) means every
// layer but the wall's. The ground and the trigger stay on layer 0, which lets a mask drop the
// wall or the crate without losing them.
constexpr int kWallLayer = 8;
constexpr int kCrateLayer = 9;

// Ground top at y = 0; a wall whose front face is z = 4.5; a kinematic crate whose top is y = 1 at
// x = 3; a trigger sphere of radius 1 around (-3, 1, 0).
class QueriesTest : public PhysicsTest {
protected:
    // The base constructor has already added the physics module to the engine, so these objects
    // are made in a world that has physics. No test here steps it: the queries must find colliders
    // that have never been through a frame.
    QueriesTest() {
        ground = Ground();
        // Centre z = 5 less half the depth of 1 gives the front face at 4.5. The box covers x from
        // -2 to 2 and y from 0 to 2, so it stands exactly on the ground.
        wall = StaticBox("Wall", Vector3(0, 1, 5), Vector3(4, 2, 1), kWallLayer);
        crate = Crate("Crate", Vector3(3, 0.5f, 0), Vector3(1), kCrateLayer);
        // A kinematic body is not moved by gravity, and it still gives hits on the crate a
        // Rigidbody to report, which the ground and the wall do not have.
        Body(crate)->SetIsKinematic(true);
        trigger = Object("Trigger", Vector3(-3, 1, 0));
        auto* sphere = trigger->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(1.0f);
        // The sphere reaches from y = 0 to y = 2. A ray down from y = 5 therefore meets it after 3
        // and the ground after 5, and the distance alone shows whether the trigger counted.
        sphere->SetIsTrigger(true);
    }
    // gtest builds a new fixture for each test, so a test may move, resize or relayer these
    // without affecting the next one.
    engine::GameObject *ground, *wall, *crate, *trigger;
};

// One ray and what it should find. In rows that expect a miss, point, normal and distance are
// fillers that the loop does not read.
struct RayCase {
    const char* name;
    Vector3 origin, direction;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* hitObject;  // null: no hit
    Vector3 point, normal;
    float distance;
};

// Each row is cast through both overloads, with and without a hit record, and the two must agree.
// The rows that pass UseGlobal at the trigger expect it to be hit, so they depend on the global
// setting being on when the fixture starts.
TEST_F(QueriesTest, RaycastReportsTheFirstHitAsMaskAndTriggerChoiceAllow) {
    const int all = Physics::kAllLayers;
    const auto use = QueryTriggerInteraction::UseGlobal;
    // Distances are in world units whatever the length of the direction: (0, -7, 0) from y = 5
    // still reports 5, not 5/7. In the masked row the ray runs level at y = 1, above the ground,
    // so with the wall dropped nothing is left to hit. The short row reaches 4.9 where 5 is
    // needed.
    const RayCase cases[] = {
        {"down onto the ground", {0, 5, 0}, {0, -1, 0}, 100, all, use, "Ground", {0, 0, 0}, {0, 1, 0}, 5},
        {"direction need not be unit",
         {0, 5, 0},
         {0, -7, 0},
         100,
         all,
         use,
         "Ground",
         {0, 0, 0},
         {0, 1, 0},
         5},
        {"forward into the wall",
         {0, 1, 0},
         {0, 0, 1},
         100,
         all,
         use,
         "Wall",
         {0, 1, 4.5f},
         {0, 0, -1},
         4.5f},
        {"the mask lets the ray pass the wall",
         {0, 1, 0},
         {0, 0, 1},
         100,
         ~(1 << kWallLayer),
         use,
         nullptr,
         {},
         {},
         0},
        {"too short to reach", {0, 5, 0}, {0, -1, 0}, 4.9f, all, use, nullptr, {}, {}, 0},
        {"onto the crate", {3, 5, 0}, {0, -1, 0}, 100, all, use, "Crate", {3, 1, 0}, {0, 1, 0}, 4},
        {"the trigger by the global setting",
         {-3, 5, 0},
         {0, -1, 0},
         100,
         all,
         use,
         "Trigger",
         {-3, 2, 0},
         {0, 1, 0},
         3},
        {"the trigger ignored",
         {-3, 5, 0},
         {0, -1, 0},
         100,
         all,
         QueryTriggerInteraction::Ignore,
         "Ground",
         {-3, 0, 0},
         {0, 1, 0},
         5},
        {"nothing upward", {0, 5, 0}, {0, 1, 0}, Physics::kInfinity, all, use, nullptr, {}, {}, 0},
        {"a zero direction finds nothing", {0, 5, 0}, {0, 0, 0}, 100, all, use, nullptr, {}, {}, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        // A wrong answer ends the whole test here, because the checks below read the object in the
        // hit and a miss gives them none.
        ASSERT_EQ(found, c.hitObject != nullptr);
        EXPECT_EQ(found, Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers));
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.hitObject);
        ExpectNear(hit.point, c.point, 2e-3f, "point");
        ExpectNear(hit.normal, c.normal, 1e-3f, "normal");
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    }
}

TEST_F(QueriesTest, HitNamesTheColliderItsObjectAndItsRigidbody) {
    RaycastHit hit;
    // The calls without a distance and a mask use the defaults, which must reach at least the 4
    // units to the crate's top and include its layer.
    ASSERT_TRUE(Physics::Raycast(Vector3(3, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider.Get(), crate->GetComponent<engine::BoxCollider>());
    EXPECT_EQ(hit.rigidbody.Get(), Body(crate));
    EXPECT_EQ(hit.transform(), crate->transform());
    // The same hit is used again on purpose: its rigidbody must be overwritten with null, not left
    // pointing at the crate's body from the first ray.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.rigidbody.Get(), nullptr);  // static
}

TEST_F(QueriesTest, GlobalTriggerSettingDecidesForUseGlobal) {
    RaycastHit hit;
    // The setting is not put back at the end. Later tests expect triggers to be hit by default, so
    // they count on it being on again with each new fixture.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(Vector3(-3, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), ground);
    // An explicit Collide wins over the global setting, which is still off here, so the same ray
    // now stops at the trigger.
    ASSERT_TRUE(Physics::Raycast(Vector3(-3, 5, 0), Vector3(0, -1, 0), hit, 100, Physics::kAllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject(), trigger);
}

TEST_F(QueriesTest, RaycastAllListsEveryHitNearestFirst) {
    std::vector<RaycastHit> hits;
    // The count is asserted before hits[0] and hits[1] are read; with fewer entries those reads
    // would be out of bounds.
    ASSERT_EQ(Physics::RaycastAll(Vector3(-3, 5, 0), Vector3(0, -1, 0), hits, 100), 2);
    EXPECT_EQ(hits[0].gameObject(), trigger);
    EXPECT_EQ(hits[1].gameObject(), ground);
    EXPECT_NEAR(hits[0].distance, 3.0f, 2e-3f);
    EXPECT_NEAR(hits[1].distance, 5.0f, 2e-3f);
    // The vector still holds two hits from the first call. The result must be 1, the count for
    // this call alone, not a running total.
    EXPECT_EQ(Physics::RaycastAll(Vector3(-3, 5, 0), Vector3(0, -1, 0), hits, 100, Physics::kAllLayers,
                                  QueryTriggerInteraction::Ignore),
              1);
    EXPECT_EQ(Physics::RaycastAll(Vector3(-3, 5, 0), Vector3(0, -1, 0), 100).size(), 2u);
}

// The second argument is an end point, not a direction. The first line runs on to z = 10 and meets
// the wall at 4.5; the second ends at z = 4, half a unit short of it.
TEST_F(QueriesTest, LinecastStopsAtItsEnd) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast(Vector3(0, 1, 0), Vector3(0, 1, 10), hit));
    EXPECT_EQ(hit.gameObject(), wall);
    EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 1, 0), Vector3(0, 1, 4)));
}

// The wall's bottom and the ground's top both lie at y = 0, so either would give a distance of 1.
// Only the object in the hit shows which one was reported.
TEST_F(QueriesTest, RaysDoNotSeeTheColliderTheyStartIn) {
    RaycastHit hit;
    // From inside the wall, toward the ground below: the wall is not reported, the ground is.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 5), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), ground);
}

// One moving shape. For a capsule, p1 and p2 are the centres of its two end spheres, so it reaches
// a radius beyond each. The distance is how far the shape moves before it touches, not how far its
// start is from the contact.
struct SweepCase {
    const char* name;
    bool capsule;
    Vector3 p1, p2;  // sphere: p1 only
    float radius;
    Vector3 direction;
    float maxDistance;
    int mask;
    const char* hitObject;
    Vector3 point, normal;
    float distance;
};

TEST_F(QueriesTest, SweepsReportHowFarTheShapeTravels) {
    const int all = Physics::kAllLayers;
    // The travel is the gap less the radius: a sphere of 0.5 falling from y = 5 moves 4.5, and a
    // capsule of 0.3 heading for the wall moves 4.5 - 0.3 = 4.2. That capsule's lower end is at
    // 0.7 - 0.3 = 0.4, clear of the ground. The short capsule may move 4.0 but needs 4.5.
    const SweepCase cases[] = {
        {"sphere down",
         false,
         {0, 5, 0},
         {},
         0.5f,
         {0, -1, 0},
         100,
         all,
         "Ground",
         {0, 0, 0},
         {0, 1, 0},
         4.5f},
        {"sphere into the wall",
         false,
         {1, 1, 0},
         {},
         0.5f,
         {0, 0, 1},
         100,
         all,
         "Wall",
         {1, 1, 4.5f},
         {0, 0, -1},
         4.0f},
        {"sphere past the wall by mask",
         false,
         {1, 1, 0},
         {},
         0.5f,
         {0, 0, 1},
         100,
         ~(1 << kWallLayer),
         nullptr,
         {},
         {},
         0},
        {"standing capsule down",
         true,
         {0, 5, 0},
         {0, 6, 0},
         0.5f,
         {0, -1, 0},
         100,
         all,
         "Ground",
         {0, 0, 0},
         {0, 1, 0},
         4.5f},
        {"standing capsule forward",
         true,
         {0, 0.7f, 0},
         {0, 1.5f, 0},
         0.3f,
         {0, 0, 1},
         100,
         all,
         "Wall",
         {0, 0, 4.5f},
         {0, 0, -1},
         4.2f},
        {"capsule too short", true, {0, 5, 0}, {0, 6, 0}, 0.5f, {0, -1, 0}, 4.0f, all, nullptr, {}, {}, 0},
        {"sphere starting in the ground does not report it",
         false,
         {0, 0.2f, 0},
         {},
         0.5f,
         {0, -1, 0},
         100,
         all,
         nullptr,
         {},
         {},
         0},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found =
            c.capsule ? Physics::CapsuleCast(c.p1, c.p2, c.radius, c.direction, hit, c.maxDistance, c.mask)
                      : Physics::SphereCast(c.p1, c.radius, c.direction, hit, c.maxDistance, c.mask);
        ASSERT_EQ(found, c.hitObject != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.hitObject);
        EXPECT_NEAR(hit.distance, c.distance, 5e-3f);
        ExpectNear(hit.normal, c.normal, 1e-2f, "normal");
        // The contact lies on the hit face; across the face it may be anywhere under the shape.
        const Vector3 along = glm::abs(c.normal);
        // The absolute normal picks out the one coordinate that lies across the face. For the
        // wall, (0, 0, -1) becomes (0, 0, 1) and only z is compared, 4.5 with 4.5. This works
        // because the normals in the table lie along an axis.
        EXPECT_NEAR(glm::dot(hit.point, along), glm::dot(c.point, along), 5e-3f);
    }
}

// Sorting makes the comparison independent of the order in which the query lists colliders.
// Duplicates are kept, so a collider listed twice fails the test.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (Collider* c : colliders) names.push_back(c->gameObject()->name());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(QueriesTest, OverlapsListEachTouchedColliderOnce) {
    using Names_ = std::vector<std::string>;
    // One vector serves the whole test without being cleared, so each query must replace what the
    // last one left: after Crate and Ground, the masked call must leave Crate alone.
    std::vector<Collider*> found;
    Physics::OverlapSphere(Vector3(0, 0, 0), 0.5f, found);
    EXPECT_EQ(Names(found), Names_({"Ground"}));
    // The sphere reaches down to y = 0.5 - 1 = -0.5, so it cuts into the ground as well as the
    // crate.
    Physics::OverlapSphere(Vector3(3, 0.5f, 0), 1.0f, found);
    EXPECT_EQ(Names(found), Names_({"Crate", "Ground"}));
    Physics::OverlapSphere(Vector3(3, 0.5f, 0), 1.0f, found, 1 << kCrateLayer);
    EXPECT_EQ(Names(found), Names_({"Crate"}));
    // This sphere lies wholly inside the trigger without touching its surface. An overlap counts
    // that, unlike a ray that starts inside a collider.
    Physics::OverlapSphere(Vector3(-3, 1, 0), 0.2f, found);
    EXPECT_EQ(Names(found), Names_({"Trigger"}));
    Physics::OverlapSphere(Vector3(-3, 1, 0), 0.2f, found, Physics::kAllLayers,
                           QueryTriggerInteraction::Ignore);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(Names(Physics::OverlapSphere(Vector3(0, 3, 0), 0.5f)), Names_{});

    // The capsule reaches z = 4 + 0.6 = 4.6, past the wall's face at 4.5, and y = 0.5 - 0.6 =
    // -0.1, just below the ground's top.
    Physics::OverlapCapsule(Vector3(0, 0.5f, 4), Vector3(0, 1.5f, 4), 0.6f, found);
    EXPECT_EQ(Names(found), Names_({"Ground", "Wall"}));
    EXPECT_EQ(Names(Physics::OverlapCapsule(Vector3(0, 0.5f, 4), Vector3(0, 1.5f, 4), 0.6f, 1 << kWallLayer)),
              Names_({"Wall"}));
}

// The ceiling's underside is at 1.7 - 0.1 = 1.6. The first capsule reaches up to 1.95 but down
// only to 0.05, so the ceiling alone makes it true. The second spans 0.3 to 1.5 and touches
// neither.
TEST_F(QueriesTest, CheckCapsuleAnswersWhetherThereIsRoom) {
    StaticBox("Ceiling", Vector3(-8, 1.7f, 0), Vector3(2, 0.2f, 2));
    const Vector3 bottom(-8, 0.5f, 0), top(-8, 1.5f, 0);
    EXPECT_TRUE(Physics::CheckCapsule(bottom, top, 0.45f));  // touches the ceiling
    EXPECT_FALSE(
        Physics::CheckCapsule(bottom + Vector3(0, 0.1f, 0), top - Vector3(0, 0.3f, 0), 0.3f));  // room
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0.1f, 0), 0.2f));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0.3f, 0), 0.2f));
}

// No step runs anywhere in this test. Each change is followed directly by a ray, which fails if
// the query still sees the old position, size, layer or enabled state.
TEST_F(QueriesTest, QueriesSeeChangesMadeThisFrame) {
    RaycastHit hit;
    const Vector3 eye(0, 1, 0), forward(0, 0, 1);
    ASSERT_TRUE(Physics::Raycast(eye, forward, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);

    wall->transform()->SetPosition(Vector3(0, 1, 8));  // no frame in between
    ASSERT_TRUE(Physics::Raycast(eye, forward, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 2e-3f);

    // The post's near face is at z = 1.75, in front of the wall, so a collider added this frame
    // has to win over one that was there before.
    engine::GameObject* post = StaticBox("Post", Vector3(0, 1, 2), Vector3(0.5f));
    ASSERT_TRUE(Physics::Raycast(eye, forward, hit));
    EXPECT_EQ(hit.gameObject(), post);

    post->GetComponent<Collider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(eye, forward, hit));
    EXPECT_EQ(hit.gameObject(), wall);

    // The crate is on this layer too, but it starts at x = 2.5 and the ray runs along x = 0, so
    // only the wall can answer.
    wall->SetLayer(kCrateLayer);  // the mask follows the object's layer at once
    EXPECT_FALSE(Physics::Raycast(eye, forward, 100, ~(1 << kCrateLayer)));
    EXPECT_TRUE(Physics::Raycast(eye, forward, 100, 1 << kCrateLayer));

    wall->GetComponent<engine::BoxCollider>()->SetSize(Vector3(4, 2, 3));  // front face now at z = 6.5
    ASSERT_TRUE(Physics::Raycast(eye, forward, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 2e-3f);
}

// Each collider gets its size before the scale or the parent is set, so a later change of the
// transform has to reach the shape. The distances give the tops away: the ball's radius is 0.5 * 3
// = 1.5, so its top is 2.5 and the ray travels 2.5.
TEST_F(QueriesTest, ScaleAndCapsuleDirectionShapeTheCollider) {
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float distance;
    };
    StaticBox("Big box", Vector3(10, 1, 0), Vector3(1))->transform()->SetLocalScale(Vector3(2));
    engine::GameObject* ball = Object("Big ball", Vector3(-10, 1, 0));
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    ball->transform()->SetLocalScale(Vector3(1, 3, 1));  // the largest axis scales a sphere
    engine::GameObject* log = Object("Log", Vector3(0, 1, -10));
    auto* capsule = log->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    // The height includes the round ends, so along X the capsule reaches 1.5 each way and the ray
    // from x = -5 travels 3.5. Standing upright it would top out at y = 2.5, and the ray from
    // above would travel 2.5 instead of 3.5.
    capsule->SetHeight(3.0f);
    capsule->SetDirection(0);
    engine::GameObject* parent = Object("Parent", Vector3(0, 0, -20));
    parent->transform()->SetLocalScale(Vector3(2));
    engine::GameObject* child = StaticBox("Child", Vector3(0), Vector3(1));
    // With false the child keeps its local scale of 1 under the new parent, so the parent's 2
    // applies to it. That puts its top at y = 3.
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition(Vector3(0, 1, 0));  // world centre y = 2, half size 1

    const Case cases[] = {
        {"box scaled by 2", {10, 5, 0}, {0, -1, 0}, 3.0f},
        {"sphere scaled by 3", {-10, 5, 0}, {0, -1, 0}, 2.5f},
        {"capsule along X: its end", {-5, 1, -10}, {1, 0, 0}, 3.5f},
        {"capsule along X: its side", {0, 5, -10}, {0, -1, 0}, 3.5f},
        {"box under a scaled parent", {0, 5, -20}, {0, -1, 0}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit));
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    }
}

// The arm has no Rigidbody of its own. A hit on it must name the arm's collider but the Rigidbody
// of the parent it hangs from.
TEST_F(QueriesTest, ABodysChildColliderIsHitAsItself) {
    engine::GameObject* body = Crate("Body", Vector3(-8, 3, 8));
    Body(body)->SetIsKinematic(true);
    engine::GameObject* arm = Object("Arm", Vector3(0));
    arm->transform()->SetParent(body->transform(), false);
    arm->transform()->SetLocalPosition(Vector3(2, 0, 0));
    arm->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(-6, 10, 8), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider.Get(), arm->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody.Get(), Body(body));
    EXPECT_EQ(arm->GetComponent<Collider>()->attachedRigidbody(), Body(body));
    // The arm's centre is at y = 3 in the world and its radius is 0.5, so the ray from y = 10
    // travels 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 2e-3f);
    ASSERT_TRUE(Physics::Raycast(Vector3(-8, 10, 8), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider.Get(), body->GetComponent<Collider>());

    // A part moved on its body is found where it now is.
    arm->transform()->SetLocalPosition(Vector3(-2, 0, 0));
    ASSERT_TRUE(Physics::Raycast(Vector3(-10, 10, 8), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider.Get(), arm->GetComponent<Collider>());
    // The limit of 9 ends the ray at y = 1, above the ground, so false can only mean that the arm
    // has left its old place.
    EXPECT_FALSE(Physics::Raycast(Vector3(-6, 10, 8), Vector3(0, -1, 0), hit, 9.0f));
    arm->transform()->SetLocalPosition(Vector3(2, 0, 0));

    // Each part answers to its own layer.
    arm->SetLayer(kWallLayer);
    ASSERT_TRUE(Physics::Raycast(Vector3(-6, 10, 8), Vector3(0, -1, 0), hit, 100, ~(1 << kWallLayer)));
    EXPECT_EQ(hit.gameObject(), ground);
    std::vector<Collider*> found;
    // The sphere spans x from -7.6 to -6.4 and touches both the body, which ends at -7.5, and the
    // arm, which begins at -6.5. Only the mask keeps the arm out of the list.
    Physics::OverlapSphere(Vector3(-7, 3, 8), 0.6f, found, ~(1 << kWallLayer));
    EXPECT_EQ(Names(found), std::vector<std::string>({"Body"}));
}

TEST_F(QueriesTest, MeshCollidersAreHitFromTheirFrontFaces) {
    // A ramp rising along +x from y = 0 at x = 10 to y = 2 at x = 12, 4 wide.
    constexpr int kRampLayer = 3;
    engine::GameObject* ramp = Object("Ramp", Vector3(0), kRampLayer);
    // The order of the indices decides which side is the front. For 0, 2, 1 the cross product of
    // the edges from vertex 0 is (-8, 8, 0), pointing up and back along -x. Swapping two indices
    // would turn the face over, and the rays from above would pass through.
    ramp->AddComponent<engine::MeshCollider>()->SetMesh({{10, 0, -2}, {12, 2, -2}, {12, 2, 2}, {10, 0, 2}},
                                                        {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(11, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), ramp);
    EXPECT_NEAR(hit.point.y, 1.0f, 2e-3f);
    ExpectNear(hit.normal, engine::Math::Normalized(Vector3(-1, 1, 0)), 1e-3f, "normal");
    // The ray comes down on the diagonal that the two triangles share, so either may be reported
    // and the test asks only for a valid index.
    EXPECT_GE(hit.triangleIndex, 0);
    // From below, the ramp's back faces let the ray through to nothing.
    EXPECT_FALSE(Physics::Raycast(Vector3(11, 0.5f, 0), Vector3(0, 1, 0), hit, 100, 1 << kRampLayer));
    ASSERT_TRUE(Physics::SphereCast(Vector3(11, 5, 0), 0.25f, Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), ramp);
    EXPECT_TRUE(Physics::CheckSphere(Vector3(11, 1, 0), 0.2f, 1 << kRampLayer));
    // The slope is 45 degrees, so a centre 0.5 above it is about 0.35 from the surface, more than
    // the radius of 0.2. The mask leaves the ground out of both checks.
    EXPECT_FALSE(Physics::CheckSphere(Vector3(11, 1.5f, 0), 0.2f, 1 << kRampLayer));
}

}  // namespace
}  // namespace physics_test
