// Rigid bodies under the step: falling and landing, forces by mode, explosions, drag, frozen axes,
// kinematic platforms, teleports, sleep, and a module that starts after its components.
#include "engine/core/time.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;

// Steps small scenes of one or two bodies and compares positions and velocities with values worked
// out by hand. Most tests set up their objects, run a number of fixed steps of 0.02 s, and read
// the result from both the transform and the body, which have to agree. Where a test loops over
// cases in one world, it destroys its objects and runs a step before the next case reuses the same
// place. The start-up test builds its own harness, because its module has to arrive after the
// components.
class BodiesTest : public PhysicsTest {};

TEST_F(BodiesTest, ABallFallsUnderGravityAndComesToRestOnTheGround) {
    Ground();
    engine::GameObject* ball = Ball("Ball", Vector3(0, 10, 0), 0.5f);
    Rigidbody* rb = Body(ball);
    StepPhysics(25);
    // Semi-implicit Euler: after n steps of dt the body has fallen g dt² n(n+1)/2.
    const float dt = 0.02f, n = 25.0f;
    // With n = 25 the fall is 9.81 × 0.0004 × 325 ≈ 1.275, so the ball is near y = 8.725. The
    // continuous formula gives 1.226 for the same half second, well outside the tolerance, so this
    // pins the order of integration: velocity first, then position.
    EXPECT_NEAR(ball->transform()->position().y, 10.0f - 9.81f * dt * dt * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * dt * n, 1e-3f);

    Simulate(3.0f);
    // The ball's radius is 0.5 and the ground's top is at y = 0, so its centre comes to rest at
    // 0.5.
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);
    ExpectNear(rb->position(), ball->transform()->position(), 1e-4f, "body and transform agree");
}

TEST_F(BodiesTest, GravityIsAProjectSettingABodyCanOptOutOf) {
    engine::GameObject* floating = Ball("Floating", Vector3(0, 5, 0));
    Body(floating)->SetUseGravity(false);
    engine::GameObject* falling = Ball("Falling", Vector3(3, 5, 0));
    engine::Physics::SetGravity(Vector3(0, -2, 0));
    EXPECT_EQ(engine::Physics::gravity(), Vector3(0, -2, 0));
    StepPhysics(50);
    EXPECT_FLOAT_EQ(floating->transform()->position().y, 5.0f);
    // 50 steps of 0.02 s make one second, so the speed equals the gravity that was set.
    EXPECT_NEAR(Body(falling)->velocity().y, -2.0f, 1e-3f);
}

TEST_F(BodiesTest, EachForceModeChangesVelocityAsItPromises) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step of 0.02 s, mass 2, push 10 along x
    };
    // Force and Impulse are divided by the mass, Force and Acceleration are multiplied by the
    // step. The four speeds are 0.1, 0.2, 5 and 10, all different, so a mode mistaken for another
    // fails.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        engine::GameObject* crate = Crate("Crate", Vector3(0, 5, 0));
        Rigidbody* rb = Body(crate);
        rb->SetUseGravity(false);
        rb->SetMass(2.0f);
        rb->AddForce(Vector3(10, 0, 0), c.mode);
        StepPhysics(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        // A force lasts one step only.
        StepPhysics(1);
        // A force still acting in the second step would have doubled the speed.
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        // The next case puts its crate at the same spot, so this one is removed and a step is run
        // before then.
        engine::Destroy(crate);
        harness.Step(1);
    }
}

TEST_F(BodiesTest, RelativeForcesAndTorquesFollowTheBody) {
    engine::GameObject* crate = Crate("Crate", Vector3(0, 5, 0));
    crate->transform()->SetRotation(engine::Math::Euler(0, 90, 0));  // local +Z is world +X
    Rigidbody* rb = Body(crate);
    rb->SetUseGravity(false);
    // Without this, damping could take a little off the spin, which is compared with exactly 2.
    rb->SetAngularDrag(0.0f);
    rb->AddRelativeForce(Vector3(0, 0, 3), ForceMode::VelocityChange);
    rb->AddTorque(Vector3(0, 2, 0), ForceMode::VelocityChange);
    StepPhysics(1);
    ExpectNear(rb->velocity(), Vector3(3, 0, 0), 1e-4f, "velocity");
    ExpectNear(rb->angularVelocity(), Vector3(0, 2, 0), 1e-4f, "spin");
    // A push off the centre turns the body as well.
    rb->SetAngularVelocity(Vector3(0));
    // The torque is offset × impulse: (0.5, 0, 0) × (0, 0, 1) = (0, -0.5, 0), so the body has to
    // turn the negative way about Y. The spin was cleared first so that the earlier torque does
    // not hide it.
    rb->AddForceAtPosition(Vector3(0, 0, 1), rb->worldCenterOfMass() + Vector3(0.5f, 0, 0),
                           ForceMode::Impulse);
    StepPhysics(1);
    EXPECT_LT(rb->angularVelocity().y, -0.1f);
}

TEST_F(BodiesTest, AnExplosionPushesAwayAndFadesWithDistance) {
    struct Case {
        const char* name;
        Vector3 position;
        float upwards;
        Vector3 expectedDirection;
        float expectedSpeed;  // impulse 10 on mass 1, radius 10
    };
    // The push falls off linearly: 5 from the centre with radius 10 leaves half of 10, so speed 5
    // on mass 1. The upward modifier of 5 lowers the origin to (0, 0, 0) for the direction alone,
    // giving the diagonal. The strength is still measured from the true centre; from the lowered
    // one, 7.07 away, it would drop to about 2.9.
    const Case cases[] = {
        {"at half the radius, half the push", {5, 5, 0}, 0.0f, {1, 0, 0}, 5.0f},
        {"beyond the radius, none", {11, 5, 0}, 0.0f, {0, 0, 0}, 0.0f},
        {"the upward modifier lifts", {5, 5, 0}, 5.0f, engine::Math::Normalized(Vector3(1, 1, 0)), 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* crate = Crate("Crate", c.position);
        Rigidbody* rb = Body(crate);
        rb->SetUseGravity(false);
        rb->AddExplosionForce(10.0f, Vector3(0, 5, 0), 10.0f, c.upwards, ForceMode::Impulse);
        StepPhysics(1);
        ExpectNear(rb->velocity(), c.expectedDirection * c.expectedSpeed, 1e-3f);
        engine::Destroy(crate);
        harness.Step(1);
    }
}

TEST_F(BodiesTest, DragDividesVelocityEachStep) {
    engine::GameObject* crate = Crate("Crate", Vector3(0, 5, 0));
    Rigidbody* rb = Body(crate);
    rb->SetUseGravity(false);
    rb->SetDrag(2.0f);
    rb->SetVelocity(Vector3(4, 0, 0));
    StepPhysics(10);
    // Each step divides the velocity by 1 + drag × dt = 1.04, so ten steps leave 4 / 1.04^10 ≈
    // 2.702. Multiplying by 0.96 instead would give about 2.659, which the tolerance tells apart.
    EXPECT_NEAR(rb->velocity().x, 4.0f / std::pow(1.0f + 2.0f * 0.02f, 10.0f), 1e-3f);
}

TEST_F(BodiesTest, FrozenAxesNeitherMoveNorTurn) {
    engine::GameObject* crate = Crate("Crate", Vector3(0, 5, 0));
    Rigidbody* rb = Body(crate);
    rb->SetUseGravity(false);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation);
    // The flag reads as set although a position axis is frozen along with the rotation.
    EXPECT_TRUE(rb->freezeRotation());
    rb->AddForce(Vector3(5, 5, 0), ForceMode::VelocityChange);
    rb->AddTorque(Vector3(3, 3, 3), ForceMode::VelocityChange);
    StepPhysics(10);
    EXPECT_FLOAT_EQ(crate->transform()->position().x, 0.0f);
    // Y is left free: speed 5 over 0.2 s raises the crate by about 1, which shows that the push
    // itself arrived and that X alone was held.
    EXPECT_GT(crate->transform()->position().y, 5.5f);
    EXPECT_NEAR(engine::Math::Angle(crate->transform()->rotation(), engine::Quaternion(1, 0, 0, 0)), 0.0f,
                1e-3f);
}

// Moves a kinematic body along +x at 1 unit per second with MovePosition, every physics step.
class PlatformMover : public engine::Behaviour {
    CS_TYPE(PlatformMover)
public:
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        // Each step asks for 0.02 units. It has to go through MovePosition: writing the transform
        // is a teleport, which leaves a kinematic body without velocity, and friction would then
        // have nothing to carry along.
        rb->MovePosition(rb->position() + Vector3(1, 0, 0) * engine::Time::fixedDeltaTime());
    }
};
CS_DEFINE_TYPE(PlatformMover, engine::Behaviour)
void PlatformMover::Reflect(engine::TypeBuilder<PlatformMover>&) {}

TEST_F(BodiesTest, AMovingPlatformCarriesWhatRestsOnItByFriction) {
    struct Case {
        const char* name;
        float friction;
        float minCarried, maxCarried;  // of the platform's 2 units of travel
    };
    const Case cases[] = {
        {"rough: carried along", 1.0f, 1.9f, 2.1f},
        {"ice: left behind", 0.0f, -0.05f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform's top is at y = 0.5, exactly where the bottom of the box starts.
        engine::GameObject* platform = Crate("Platform", Vector3(0, 0.25f, 0), Vector3(6, 0.5f, 6));
        Body(platform)->SetIsKinematic(true);
        platform->AddComponent<PlatformMover>();
        engine::GameObject* box = Crate("Box", Vector3(0, 1.0f, 0));
        engine::PhysicMaterial m;
        m.dynamicFriction = m.staticFriction = c.friction;
        // The platform keeps its own material, so the combine mode makes the box's value decide:
        // the minimum lets 0 win, and the maximum keeps the friction from falling below 1.
        m.frictionCombine =
            c.friction == 0 ? engine::PhysicMaterialCombine::Minimum : engine::PhysicMaterialCombine::Maximum;
        box->GetComponent<engine::Collider>()->SetMaterial(m);
        StepPhysics(25);  // settle
        // Measured after settling, because the platform already moves during those 25 steps and
        // the box needs them to reach its speed.
        const float platformStart = platform->transform()->position().x;
        const float boxStart = box->transform()->position().x;
        StepPhysics(100);
        EXPECT_NEAR(platform->transform()->position().x - platformStart, 2.0f, 1e-3f);
        const float carried = box->transform()->position().x - boxStart;
        EXPECT_GE(carried, c.minCarried);
        EXPECT_LE(carried, c.maxCarried);
        // Even the box left behind stays on: the platform has moved 2.5 units in all, and its half
        // width is 3.
        EXPECT_NEAR(box->transform()->position().y, 1.0f, 0.02f) << "still on top";
        engine::Destroy(platform);
        engine::Destroy(box);
        harness.Step(1);
    }
}

TEST_F(BodiesTest, MovingATransformTeleportsItsBody) {
    Ground();
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    StepPhysics(5);
    crate->transform()->SetPosition(Vector3(4, 3, 0));
    StepPhysics(1);
    EXPECT_NEAR(crate->transform()->position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(Body(crate)->velocity().x, 0.0f, 1e-4f) << "a teleport gives no speed";
    EXPECT_LT(crate->transform()->position().y, 3.0f);  // and it falls from there

    // A kinematic body follows its transform the same way and pushes nothing as it jumps.
    engine::GameObject* gate = Crate("Gate", Vector3(-4, 0.5f, 0));
    Body(gate)->SetIsKinematic(true);
    StepPhysics(2);
    gate->transform()->SetPosition(Vector3(-4, 2.5f, 0));
    // Taken as an ordinary move, the jump of 2 units within one step would mean a speed of 100.
    // The velocity check below shows that it counts as a teleport.
    StepPhysics(1);
    EXPECT_NEAR(Body(gate)->position().y, 2.5f, 1e-4f);
    EXPECT_NEAR(glm::length(Body(gate)->velocity()), 0.0f, 1e-4f);
}

TEST_F(BodiesTest, ABodyAtRestSleepsAndWakesWhenPushed) {
    Ground();
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    Rigidbody* rb = Body(crate);
    Simulate(3.5f);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
    // Checked before any step: the push itself wakes the body.
    EXPECT_FALSE(rb->IsSleeping());
    StepPhysics(5);
    EXPECT_GT(crate->transform()->position().y, 0.6f);
    // Sleep takes effect at once, even though the crate is in the air and moving.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(BodiesTest, AStaticColliderMovedUnderASleepingBodyWakesIt) {
    engine::GameObject* shelf = StaticBox("Shelf", Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    Simulate(3.5f);
    ASSERT_TRUE(Body(crate)->IsSleeping());
    // The test has no ground beneath the shelf. Once the support is gone, half a second of falling
    // takes the crate from 0.5 to about -0.78, past the limit checked; a body left asleep would
    // stay at 0.5.
    shelf->transform()->SetPosition(Vector3(10, -0.5f, 0));
    Simulate(0.5f);
    EXPECT_LT(crate->transform()->position().y, -0.5f);
}

TEST_F(BodiesTest, ChildBodiesAreWrittenBackUnderTheirMovingParents) {
    // A chain of two dynamic bodies, the second a child of the first, falling together.
    engine::GameObject* upper = Ball("Upper", Vector3(0, 5, 0));
    engine::GameObject* lower = Ball("Lower", Vector3(0));
    lower->transform()->SetParent(upper->transform(), false);
    // With the parent at (0, 5, 0) this places the child at (2, 5, 0) in the world.
    lower->transform()->SetLocalPosition(Vector3(2, 0, 0));
    StepPhysics(20);
    // Each fell as a free body: world positions agree with the simulation, not with the old offsets.
    ExpectNear(upper->transform()->position(), Body(upper)->position(), 1e-4f, "upper");
    // Both fall about 0.82 in 20 steps. If the child kept its old local offset while its parent
    // was written, the parent's fall would be added to its own and it would end that much too low.
    ExpectNear(lower->transform()->position(), Body(lower)->position(), 1e-4f, "lower");
    EXPECT_NEAR(upper->transform()->position().y, lower->transform()->position().y, 1e-4f);
    EXPECT_NEAR(lower->transform()->position().x, 2.0f, 1e-4f);
}

TEST_F(BodiesTest, ACapsuleResizedOnItsBodySettlesAtItsNewHeight) {
    // The player crouching: a standing capsule on a frozen-rotation body shrinks while it rests.
    Ground();
    // Half of the height of 2 lies below the centre, so the capsule starts standing exactly on the
    // ground.
    engine::GameObject* player = Object("Player", Vector3(0, 1, 0));
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(2.0f);
    Rigidbody* rb = player->AddComponent<Rigidbody>();
    rb->SetFreezeRotation(true);
    Simulate(1.0f);
    ASSERT_NEAR(player->transform()->position().y, 1.0f, 0.02f);
    // The capsule shrinks about its centre: its top drops to 1.625 and its bottom hangs at 0.375,
    // so it still has to fall until the centre is at 0.625.
    capsule->SetHeight(1.25f);
    engine::RaycastHit top;
    // Asked before any step, so the resized shape must reach the queries without waiting for the
    // simulation.
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(0, 3, 0), Vector3(0, -1, 0), top));
    EXPECT_NEAR(top.point.y, 1.0f + 0.625f, 2e-3f) << "queries see the new height at once";
    Simulate(1.0f);
    EXPECT_NEAR(player->transform()->position().y, 0.625f, 0.02f);
    capsule->SetHeight(2.0f);  // standing up again pushes it out of the ground
    Simulate(1.0f);
    EXPECT_NEAR(player->transform()->position().y, 1.0f, 0.02f);
}

TEST_F(BodiesTest, KinematicToggleAtRuntime) {
    Ground();
    engine::GameObject* crate = Crate("Crate", Vector3(0, 3, 0));
    Body(crate)->SetIsKinematic(true);
    StepPhysics(10);
    EXPECT_FLOAT_EQ(crate->transform()->position().y, 3.0f);
    // From here gravity applies, and the crate drops from where it was held.
    Body(crate)->SetIsKinematic(false);
    Simulate(2.0f);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
}

// A plain test without the fixture, so that the components exist first and the module can be added
// by hand afterwards.
TEST(PhysicsModuleStart, ComponentsMadeBeforeTheModuleArePickedUp) {
    test::Harness harness(PhysicsHarnessOptions());
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 1, 10));
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    ball->transform()->SetPosition(Vector3(0, 2, 0));
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    ball->AddComponent<Rigidbody>();
    harness.Step(5);  // no module yet: nothing moves
    EXPECT_FLOAT_EQ(ball->transform()->position().y, 2.0f);

    engine::PhysicsModule physics;
    harness.engine().AddModule(&physics);
    // No step has run since the module was added, so the existing colliders must have been taken
    // in when it was added or by this query.
    EXPECT_TRUE(engine::Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0)));
    EXPECT_EQ(physics.ColliderCount(), 2);
    // The ground has a collider but no Rigidbody, so it counts as a collider and not as a body.
    EXPECT_EQ(physics.BodyCount(), 1);
    harness.Simulate(2.0f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(BodiesTest, ANonFiniteStateIsResetToTheLastGoodPose) {
    physics.SetAssertOnInvalidState(false);  // as in release builds
    Ground();
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    Rigidbody* rb = Body(crate);
    rb->SetUseGravity(false);
    StepPhysics(3);
    // The pose that both resets below have to restore.
    const Vector3 good = crate->transform()->position();
    // Finite pushes that overflow: the step turns them into infinities.
    for (int i = 0; i < 4; ++i) rb->AddForce(Vector3(3e38f, 3e38f, 0));
    // Each push stays below the float limit of about 3.4e38 and is finite as given, but two of
    // them added make 6e38, which is not.
    StepPhysics(1);
    ExpectNear(crate->transform()->position(), good, 1e-4f, "back where it was");
    ExpectNear(rb->velocity(), Vector3(0), 1e-6f, "at rest");
    EXPECT_EQ(harness.log().CountContaining("non-finite"), 1);
    // A game script writing NaN into the transform: the same reset, no second line for the body.
    crate->transform()->SetPosition(Vector3(NAN, 0, 0));
    StepPhysics(1);
    ExpectNear(crate->transform()->position(), good, 1e-4f, "reset again");
    EXPECT_EQ(harness.log().CountContaining("non-finite"), 1);
    // The simulation goes on.
    rb->SetUseGravity(true);
    // The reset has to leave the body usable: in five steps the push lifts it by about 0.3 and
    // gravity takes back 0.06, so it clears the 0.1 asked for.
    rb->AddForce(Vector3(0, 3, 0), ForceMode::VelocityChange);
    StepPhysics(5);
    EXPECT_GT(crate->transform()->position().y, good.y + 0.1f);
}

#ifndef NDEBUG
// Compiled only where assertions are, since NDEBUG removes them and the statement would then not
// die.
TEST_F(BodiesTest, ANonFiniteInputAssertsInDebugBuilds) {
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    StepPhysics(1);
    // The statement runs in a child process, so the crash does not end the test run. The child's
    // error output has to contain the given text.
    EXPECT_DEATH(Body(crate)->SetVelocity(Vector3(NAN, 0, 0)), "non-finite");
}
#endif

}  // namespace
}  // namespace physics_test
