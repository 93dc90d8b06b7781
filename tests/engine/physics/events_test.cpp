// Trigger and collision events as the behaviours on both sides see them: the order of enter, stay and
// exit, what a collision carries, and how a pair ends when one side goes away.
#include <algorithm>
#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {

// Drops, moves, disables and destroys colliders, then compares what each side recorded in its
// ContactLog. Enters and exits land in one ordered list of strings naming the other object, while
// stays are only counted, so a list can be matched whole however long a touch lasts. Logs are
// attached before the first step, so the opening enter is caught. Each test builds its scene,
// steps the physics, then reads the logs, often from both sides of the same pair.
CS_DEFINE_TYPE(ContactLog, engine::Behaviour)
void ContactLog::Reflect(engine::TypeBuilder<ContactLog>&) {}

namespace {

using Events = std::vector<std::string>;

class EventsTest : public PhysicsTest {};

// The zone spans y 1 to 3 and the ball's radius is 0.25, so its centre enters at 3.25, leaves at
// 0.75 and lands at 0.25. The trigger exit therefore has to come before the collision enter.
TEST_F(EventsTest, ABallFallsThroughATriggerOntoTheGround) {
    engine::GameObject* ground = Ground();
    engine::GameObject* zone = StaticBox("Zone", Vector3(0, 2, 0), Vector3(2));
    zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
    engine::GameObject* ball = Ball("Ball", Vector3(0, 5, 0));
    auto* zoneLog = zone->AddComponent<ContactLog>();
    auto* ballLog = ball->AddComponent<ContactLog>();
    auto* groundLog = ground->AddComponent<ContactLog>();

    // The fall takes about 0.98 seconds, since 4.75 = 9.81 * t * t / 2, which leaves roughly a
    // second at rest for the collision stays to add up.
    Simulate(2.0f);
    EXPECT_EQ(zoneLog->events, Events({"TriggerEnter Ball", "TriggerExit Ball"}));
    EXPECT_GT(zoneLog->triggerStays, 3);
    EXPECT_EQ(ballLog->events, Events({"TriggerEnter Zone", "TriggerExit Zone", "CollisionEnter Ground"}));
    EXPECT_EQ(groundLog->events, Events({"CollisionEnter Ball"}));
    EXPECT_GT(ballLog->collisionStays, 20);
    EXPECT_EQ(ballLog->triggerStays, zoneLog->triggerStays);

    // Seen from the ball: the ground below, its contact normal up, met at the speed of the fall.
    const engine::Collision& hit = ballLog->firstEnter;
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_EQ(hit.collider, ground->GetComponent<engine::Collider>());
    // The ground is a collider without a body, so the ball's side gets null here, while the
    // ground's side gets the ball's body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Stops the test here when there are no contacts, because the next lines index the first one.
    ASSERT_GT(hit.contactCount(), 0);
    ExpectNear(hit.contacts[0].normal, Vector3(0, 1, 0), 1e-3f, "normal");
    EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.02f);
    EXPECT_EQ(hit.contacts[0].thisCollider, ball->GetComponent<engine::Collider>());
    // The centre drops from 5 to 0.25, which gives about 9.65 units per second. The sign follows
    // the receiver: its own velocity minus the other's, so negative for the ball and positive for
    // the ground.
    const float fallSpeed = std::sqrt(2.0f * 9.81f * (5.0f - 0.25f));
    EXPECT_NEAR(hit.relativeVelocity.y, -fallSpeed, 0.1f * fallSpeed);
    // Seen from the ground the same contact points the other way.
    EXPECT_EQ(groundLog->firstEnter.rigidbody, Body(ball));
    ExpectNear(groundLog->firstEnter.contacts[0].normal, Vector3(0, -1, 0), 1e-3f,
               "normal seen from the ground");
    EXPECT_NEAR(groundLog->firstEnter.relativeVelocity.y, fallSpeed, 0.1f * fallSpeed);

    // Lifted off, the pair ends at the next step.
    ball->transform()->SetPosition(Vector3(0, 10, 0));
    // One step is enough for both exits. Only the last entry is checked because the earlier ones
    // were compared above.
    StepPhysics(1);
    EXPECT_EQ(groundLog->events.back(), "CollisionExit Ball");
    EXPECT_EQ(ballLog->events.back(), "CollisionExit Ground");
}

TEST_F(EventsTest, EventsReachTheBodysObjectForItsChildColliders) {
    Ground();
    engine::GameObject* body = Object("Body", Vector3(0, 2, 0));
    // The body has no collider of its own. The sphere on the child has no Rigidbody, so it counts
    // as part of this one, and both objects hear of its contacts.
    body->AddComponent<engine::Rigidbody>();
    engine::GameObject* foot = Object("Foot", Vector3(0));
    foot->transform()->SetParent(body->transform(), false);
    foot->transform()->SetLocalPosition(Vector3(0, -0.5f, 0));
    foot->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
    auto* bodyLog = body->AddComponent<ContactLog>();
    auto* footLog = foot->AddComponent<ContactLog>();
    Simulate(1.5f);
    EXPECT_EQ(bodyLog->events, Events({"CollisionEnter Ground"}));
    EXPECT_EQ(footLog->events, Events({"CollisionEnter Ground"}));
    ASSERT_GT(bodyLog->firstEnter.contactCount(), 0);
    // Even in the parent's log, the contact names the child's collider as the one that touched.
    EXPECT_EQ(bodyLog->firstEnter.contacts[0].thisCollider, foot->GetComponent<engine::Collider>());
    // The body came to rest on its foot: the child's collider carried it.
    EXPECT_NEAR(body->transform()->position().y, 0.75f, 0.02f);
}

// The zone covers x from -2 to 2. The mover starts at -5, well outside, so the first empty log
// speaks for the post alone; at -1 it is inside.
TEST_F(EventsTest, AKinematicBodyTriggersAndStaticCollidersDoNotTouchEachOther) {
    engine::GameObject* zone = StaticBox("Zone", Vector3(0, 1, 0), Vector3(4));
    zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    StaticBox("Post", Vector3(1, 1, 0), Vector3(0.5f));  // static inside a static trigger: nothing
    engine::GameObject* mover = Crate("Mover", Vector3(-5, 1, 0), Vector3(0.5f));
    // Kinematic, so gravity does not pull it down and only SetPosition moves it.
    Body(mover)->SetIsKinematic(true);
    StepPhysics(2);
    EXPECT_TRUE(zoneLog->events.empty());
    mover->transform()->SetPosition(Vector3(-1, 1, 0));
    StepPhysics(2);
    EXPECT_EQ(zoneLog->events, Events({"TriggerEnter Mover"}));
}

// A kinematic ball sits in a static trigger; each case takes one side away.
struct EndCase {
    const char* name;
    std::function<void(engine::GameObject* zone, engine::GameObject* ball)> end;
    // Whole logs from the first step on, so the opening enter is part of each list.
    Events zoneEvents, ballEvents;                                                    // after the end
    std::function<void(engine::GameObject* zone, engine::GameObject* ball)> restore;  // may be empty
};

TEST_F(EventsTest, APairEndsWithOneExitWhicheverSideGoesAway) {
    // The lambdas take auto parameters, which makes the object's type dependent, so GetComponent
    // needs the template keyword before it.
    const EndCase cases[] = {
        {"the trigger collider is switched off",
         [](auto* zone, auto*) { zone->template GetComponent<engine::Collider>()->SetEnabled(false); },
         {"TriggerEnter Ball", "TriggerExit Ball"},
         {"TriggerEnter Zone", "TriggerExit Zone"},
         [](auto* zone, auto*) { zone->template GetComponent<engine::Collider>()->SetEnabled(true); }},
        {"the ball's collider is switched off",
         [](auto*, auto* ball) { ball->template GetComponent<engine::Collider>()->SetEnabled(false); },
         {"TriggerEnter Ball", "TriggerExit Ball"},
         {"TriggerEnter Zone", "TriggerExit Zone"},
         [](auto*, auto* ball) { ball->template GetComponent<engine::Collider>()->SetEnabled(true); }},
        {"the ball is deactivated",
         [](auto*, auto* ball) { ball->SetActive(false); },
         {"TriggerEnter Ball", "TriggerExit Ball"},
         {"TriggerEnter Zone"},  // an inactive object hears nothing
         [](auto*, auto* ball) { ball->SetActive(true); }},
        {"the ball is destroyed",
         [](auto*, auto* ball) { engine::Destroy(ball); },
         {"TriggerEnter Ball", "TriggerExit Ball"},
         {"TriggerEnter Zone"},
         nullptr},
        {"the zone is destroyed",
         [](auto* zone, auto*) { engine::Destroy(zone); },
         {"TriggerEnter Ball"},
         {"TriggerEnter Zone", "TriggerExit Zone"},
         nullptr},
        {"the ball's rigidbody is switched off (static inside static)",
         [](auto*, auto* ball) { ball->template GetComponent<engine::Rigidbody>()->SetEnabled(false); },
         {"TriggerEnter Ball", "TriggerExit Ball"},
         {"TriggerEnter Zone", "TriggerExit Zone"},
         [](auto*, auto* ball) { ball->template GetComponent<engine::Rigidbody>()->SetEnabled(true); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* zone = StaticBox("Zone", Vector3(0, 1, 0), Vector3(4));
        zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
        engine::GameObject* ball = Ball("Ball", Vector3(0, 1, 0));
        Body(ball)->SetIsKinematic(true);
        // Held by Ref because the end may destroy the object; each log is tested before its events
        // are read.
        engine::Ref<ContactLog> zoneLog = zone->AddComponent<ContactLog>();
        engine::Ref<ContactLog> ballLog = ball->AddComponent<ContactLog>();
        StepPhysics(3);
        // A row only means something if the pair has begun, and begun once.
        ASSERT_EQ(zoneLog->events, Events({"TriggerEnter Ball"}));

        c.end(zone, ball);
        // Three steps later still only the one exit: nothing enters again, nothing exits twice.
        StepPhysics(3);
        if (zoneLog) {
            EXPECT_EQ(zoneLog->events, c.zoneEvents);
        }
        if (ballLog) {
            EXPECT_EQ(ballLog->events, c.ballEvents);
        }

        // Rows that destroy a side leave this empty, so both objects and the zone's log are still
        // alive inside the block.
        if (c.restore) {
            c.restore(zone, ball);
            StepPhysics(2);
            EXPECT_EQ(zoneLog->events.back(), "TriggerEnter Ball") << "the pair starts again";
        }
        // A log that is still alive stands for its object, which keeps a side already destroyed by
        // the row from being destroyed again.
        if (zoneLog) engine::Destroy(zone);
        if (ballLog) engine::Destroy(ball);
        // Destruction waits for the end of the frame. Without this step the next row's ball could
        // meet the old zone and log extra events.
        harness.Step(1);
    }
}

TEST_F(EventsTest, DestroyingABodyEndsItsCollisionsAtTheEndOfTheFrame) {
    engine::GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<ContactLog>();
    // A unit crate centred at 0.5 starts with its underside on the ground, so it touches without a
    // fall.
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    StepPhysics(5);
    ASSERT_EQ(groundLog->events, Events({"CollisionEnter Crate"}));
    engine::Destroy(crate);
    EXPECT_EQ(groundLog->events.size(), 1u);  // still there until the frame ends
    harness.Step(1);
    EXPECT_EQ(groundLog->events, Events({"CollisionEnter Crate", "CollisionExit Crate"}));
}

TEST_F(EventsTest, AHandlerMaySwitchItsOwnTriggerOff) {
    engine::GameObject* zone = StaticBox("Ledge", Vector3(0, 1, 0), Vector3(2));
    zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    // The collider goes off inside the enter callback itself. Both sides must still get their
    // exit, and the zone no stay, over the four steps that follow.
    zoneLog->disableColliderOnTriggerEnter = true;
    engine::GameObject* ball = Ball("Ball", Vector3(0, 1, 0));
    Body(ball)->SetIsKinematic(true);
    auto* ballLog = ball->AddComponent<ContactLog>();
    StepPhysics(4);
    EXPECT_EQ(zoneLog->events, Events({"TriggerEnter Ball", "TriggerExit Ball"}));
    EXPECT_EQ(ballLog->events, Events({"TriggerEnter Ledge", "TriggerExit Ledge"}));
    EXPECT_EQ(zoneLog->triggerStays, 0);
}

TEST_F(EventsTest, ATriggerTurnedSolidEndsOneKindOfTouchAndStartsTheOther) {
    Ground();
    // The pad fills y 0 to 0.5, so the crate standing on the ground overlaps it from the start and
    // touches both at once.
    engine::GameObject* pad = StaticBox("Pad", Vector3(0, 0.25f, 0), Vector3(2, 0.5f, 2));
    auto* padCollider = pad->GetComponent<engine::Collider>();
    padCollider->SetIsTrigger(true);
    engine::GameObject* crate = Crate("Crate", Vector3(0, 0.5f, 0));
    auto* log = crate->AddComponent<ContactLog>();
    StepPhysics(3);
    EXPECT_EQ(log->events, Events({"CollisionEnter Ground", "TriggerEnter Pad"}));
    padCollider->SetIsTrigger(false);
    StepPhysics(3);
    // Once solid, the pad may push the crate about and add further events, so the test looks for
    // the exit and its direct successor instead of matching the whole list.
    const auto exit = std::find(log->events.begin(), log->events.end(), "TriggerExit Pad");
    ASSERT_NE(exit, log->events.end());
    // Checked after the exit is known to exist, since stepping past the end iterator is undefined,
    // and before the next entry is read.
    ASSERT_NE(exit + 1, log->events.end());
    EXPECT_EQ(*(exit + 1), "CollisionEnter Pad");
}

}  // namespace
}  // namespace physics_test
