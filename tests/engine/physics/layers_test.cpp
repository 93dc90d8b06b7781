// The layer matrix and ignored collider pairs: what falls through what, set before the fall, during
// it, or while at rest, and for one collider of a body with several.
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

namespace Physics = engine::Physics;

constexpr int kBallLayer = 8;
constexpr int kGroundLayer = 9;

class LayersTest : public PhysicsTest {
protected:
    // Where a ball dropped from 2 units is after two seconds: about 0.25 on the ground, far below
    // when it fell through.
    float DropBall(engine::GameObject* ball) {
        Simulate(2.0f);
        return ball->transform()->position().y;
    }
};

TEST_F(LayersTest, TheLayerMatrixDecidesWhatCollides) {
    struct Case {
        const char* name;
        int ballLayer;
        bool ignoreBallGround;
        bool landed;
    };
    const Case cases[] = {
        {"layers that collide", kBallLayer, false, true},
        {"layers that ignore each other", kBallLayer, true, false},
        {"another layer is not affected", kBallLayer + 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* ground = Ground(kGroundLayer);
        engine::GameObject* ball = Ball("Ball", Vector3(0, 2, 0), 0.25f, c.ballLayer);
        Physics::IgnoreLayerCollision(kBallLayer, kGroundLayer, c.ignoreBallGround);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(kGroundLayer, kBallLayer), c.ignoreBallGround);
        const float y = DropBall(ball);
        if (c.landed) {
            EXPECT_NEAR(y, 0.25f, 0.02f);
        } else {
            EXPECT_LT(y, -5.0f);
        }
        engine::Destroy(ground);
        engine::Destroy(ball);
        harness.Step(1);
    }
}

TEST_F(LayersTest, ALayerChangeTakesEffectAtTheNextStep) {
    Ground(kGroundLayer);
    Physics::IgnoreLayerCollision(kBallLayer, kGroundLayer);
    engine::GameObject* ball = Ball("Ball", Vector3(0, 2, 0), 0.25f, kBallLayer);
    Simulate(0.2f);
    ball->SetLayer(0);  // still above the ground
    EXPECT_NEAR(DropBall(ball), 0.25f, 0.02f);

    // And the matrix changed under a ball at rest lets it drop.
    Physics::IgnoreLayerCollision(0, kGroundLayer);
    EXPECT_LT(DropBall(ball), -5.0f);
}

TEST_F(LayersTest, TriggersFollowTheLayerMatrixToo) {
    engine::GameObject* zone = StaticBox("Zone", Vector3(0, 1, 0), Vector3(2), kGroundLayer);
    zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    Physics::IgnoreLayerCollision(kBallLayer, kGroundLayer);
    engine::GameObject* ball = Ball("Ball", Vector3(0, 1, 0), 0.25f, kBallLayer);
    Body(ball)->SetIsKinematic(true);
    StepPhysics(3);
    EXPECT_TRUE(log->events.empty());
    Physics::IgnoreLayerCollision(kBallLayer, kGroundLayer, false);
    StepPhysics(2);
    EXPECT_EQ(log->events, std::vector<std::string>({"TriggerEnter Ball"}));
}

TEST_F(LayersTest, AnIgnoredPairFallsThroughWhileOthersLand) {
    engine::GameObject* ground = Ground();
    engine::GameObject* ghost = Ball("Ghost", Vector3(0, 2, 0));
    engine::GameObject* solid = Ball("Solid", Vector3(2, 2, 0));
    auto* groundCollider = ground->GetComponent<engine::Collider>();
    auto* ghostCollider = ghost->GetComponent<engine::Collider>();
    Physics::IgnoreCollision(ghostCollider, groundCollider);
    EXPECT_TRUE(Physics::GetIgnoreCollision(groundCollider, ghostCollider));
    EXPECT_FALSE(Physics::GetIgnoreCollision(groundCollider, solid->GetComponent<engine::Collider>()));
    Simulate(2.0f);
    EXPECT_LT(ghost->transform()->position().y, -5.0f);
    EXPECT_NEAR(solid->transform()->position().y, 0.25f, 0.02f);

    // Kept while the collider is switched off, as pooled objects are; undone, the pair collides.
    ghost->SetActive(false);
    ghost->transform()->SetPosition(Vector3(0, 2, 0));
    ghost->SetActive(true);
    Simulate(1.0f);
    EXPECT_LT(ghost->transform()->position().y, -1.0f);
    ghost->transform()->SetPosition(Vector3(0, 2, 0));
    Body(ghost)->SetVelocity(Vector3(0));
    Physics::IgnoreCollision(ghostCollider, groundCollider, false);
    EXPECT_FALSE(Physics::GetIgnoreCollision(groundCollider, ghostCollider));
    Simulate(2.0f);
    EXPECT_NEAR(ghost->transform()->position().y, 0.25f, 0.02f);
}

TEST_F(LayersTest, ATriggerIgnoringOnePartOfABodyStillSeesTheOthers) {
    // A water zone told to ignore the player's lean collider must still see the player's capsule.
    engine::GameObject* water = StaticBox("Water", Vector3(0, 1, 0), Vector3(4));
    auto* waterCollider = water->GetComponent<engine::Collider>();
    waterCollider->SetIsTrigger(true);
    auto* log = water->AddComponent<ContactLog>();
    engine::GameObject* player = Crate("Player", Vector3(8, 1, 0), Vector3(0.5f));
    Body(player)->SetIsKinematic(true);
    engine::GameObject* lean = Ball("Lean", Vector3(0), 0.2f);
    engine::Destroy(lean->GetComponent<engine::Rigidbody>());
    harness.Step(1);
    lean->transform()->SetParent(player->transform(), false);
    lean->transform()->SetLocalPosition(Vector3(-1.5f, 0, 0));
    Physics::IgnoreCollision(waterCollider, lean->GetComponent<engine::Collider>());

    // Only the lean collider reaches into the water: nothing.
    player->transform()->SetPosition(Vector3(3.2f, 1, 0));
    StepPhysics(3);
    EXPECT_TRUE(log->events.empty());
    // The body's own box goes in as well: one enter, for it.
    player->transform()->SetPosition(Vector3(1, 1, 0));
    StepPhysics(3);
    EXPECT_EQ(log->events, std::vector<std::string>({"TriggerEnter Player"}));
}

TEST_F(LayersTest, IgnoringOneColliderOfABodyKeepsItsOthersSolid) {
    // A body with a box and, hanging below it, a child sphere: ignoring the sphere against the ground
    // lets the body come down onto its box.
    engine::GameObject* ground = Ground();
    engine::GameObject* body = Crate("Body", Vector3(0, 3, 0));
    Body(body)->SetFreezeRotation(true);
    engine::GameObject* foot = Ball("Foot", Vector3(0), 0.25f);
    engine::Destroy(foot->GetComponent<engine::Rigidbody>());  // a part of the body, not a body
    harness.Step(1);
    foot->transform()->SetParent(body->transform(), false);
    foot->transform()->SetLocalPosition(Vector3(0, -0.6f, 0));
    Simulate(2.0f);
    EXPECT_NEAR(body->transform()->position().y, 0.85f, 0.03f) << "resting on the foot";

    Physics::IgnoreCollision(foot->GetComponent<engine::Collider>(),
                             ground->GetComponent<engine::Collider>());
    Simulate(2.0f);
    EXPECT_NEAR(body->transform()->position().y, 0.5f, 0.03f) << "resting on the box";
    // The same by layer: the foot's layer ignores the ground's.
    Physics::IgnoreCollision(foot->GetComponent<engine::Collider>(), ground->GetComponent<engine::Collider>(),
                             false);
    body->transform()->SetPosition(Vector3(0, 3, 0));
    Simulate(2.0f);
    ASSERT_NEAR(body->transform()->position().y, 0.85f, 0.03f);
    foot->SetLayer(kBallLayer);
    Physics::IgnoreLayerCollision(kBallLayer, 0);
    Simulate(2.0f);
    EXPECT_NEAR(body->transform()->position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace physics_test
