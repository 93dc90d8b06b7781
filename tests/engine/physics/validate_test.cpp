// Bad physics data is refused where it enters: Validate names the field and what was expected, the
// content loader refuses the scene with it, and a collider left bad at runtime is left out with one
// log line instead of reaching the simulation.
#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Component;
using engine::GameObject;

// Adds nothing to the world, so the tests that expect a collider count of 0 start from 0.
class ValidateTest : public PhysicsTest {};

// make sets up the object and returns the component to validate. That need not be where the bad
// value sits: in two rows it is in the object's transform.
struct BadCase {
    const char* name;
    std::function<Component*(GameObject*)> make;
    const char* message;  // part of the error
};

// The setters take each bad value without complaint; the refusal comes only when Validate is
// called. Each row makes one thing wrong and leaves the rest at its default, so the message can
// only be about that.
TEST_F(ValidateTest, BadValuesAreRefusedWithTheFieldNamed) {
    using namespace engine;
    const BadCase cases[] = {
        {"box of zero size",
         [](GameObject* o) {
             // One zero axis is enough to refuse the box, even though the other two are good.
             auto* c = o->AddComponent<BoxCollider>();
             c->SetSize(Vector3(1, 0, 1));
             return c;
         },
         "\"size\" must be above 0"},
        {"box of negative size",
         [](GameObject* o) {
             auto* c = o->AddComponent<BoxCollider>();
             c->SetSize(Vector3(-1, 1, 1));
             return c;
         },
         "\"size\" must be above 0"},
        {"sphere of zero radius",
         [](GameObject* o) {
             auto* c = o->AddComponent<SphereCollider>();
             c->SetRadius(0);
             return c;
         },
         "\"radius\" must be above 0"},
        {"capsule of negative radius",
         [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(-0.5f);
             return c;
         },
         "\"radius\" must be above 0"},
        {"capsule of zero height",
         [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetHeight(0);
             return c;
         },
         "\"height\" must be above 0"},
        {"capsule along a fourth axis",
         [](GameObject* o) {
             // 3 is the first value past the last axis, and the message must repeat it so that the
             // author of the data can find it.
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetDirection(3);
             return c;
         },
         "\"direction\" must be 0 (X), 1 (Y) or 2 (Z), got 3"},
        {"collider centre not a number",
         [](GameObject* o) {
             auto* c = o->AddComponent<SphereCollider>();
             c->SetCenter(Vector3(NAN, 0, 0));
             return c;
         },
         "\"center\" must be finite"},
        {"collider on a NaN transform",
         [](GameObject* o) {
             // The collider's own fields are good here. Validate has to look at the transform of
             // its object too, since the shape is placed by it.
             o->transform()->SetPosition(Vector3(0, NAN, 0));
             return o->AddComponent<SphereCollider>();
         },
         "transform is not finite"},
        {"mesh index out of range",
         [](GameObject* o) {
             auto* c = o->AddComponent<MeshCollider>();
             // Three vertices allow indices 0 to 2. Entries are counted from 0, so the bad 3 is
             // entry 2.
             c->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3});
             return c;
         },
         "\"triangles\" entry 2 is 3, outside the 3 vertices"},
        {"mesh with a partial triangle",
         [](GameObject* o) {
             auto* c = o->AddComponent<MeshCollider>();
             // Both indices are in range, so only their number, which is not a multiple of three,
             // can be refused.
             c->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
             return c;
         },
         "three vertex indices per triangle"},
        {"bounciness above 1",
         [](GameObject* o) {
             auto* c = o->AddComponent<BoxCollider>();
             PhysicMaterial m;
             m.bounciness = 1.5f;
             c->SetMaterial(m);
             return c;
         },
         "bounciness must be within 0..1"},
        {"dynamic body of zero mass",
         [](GameObject* o) {
             auto* rb = o->AddComponent<Rigidbody>();
             // Zero is refused because the body is dynamic; the same mass passes further down once
             // the body is kinematic.
             rb->SetMass(0);
             return rb;
         },
         "\"mass\" must be above 0"},
        {"dynamic body of negative mass",
         [](GameObject* o) {
             auto* rb = o->AddComponent<Rigidbody>();
             rb->SetMass(-2);
             return rb;
         },
         "\"mass\" must be above 0"},
        {"body with a NaN velocity",
         [](GameObject* o) {
             auto* rb = o->AddComponent<Rigidbody>();
             rb->SetVelocity(Vector3(0, NAN, 0));
             return rb;
         },
         "\"velocity\""},
        {"body on a NaN transform",
         [](GameObject* o) {
             // An infinite scale is refused with the same message as a NaN position: the check is
             // for finite values, not for NaN alone.
             o->transform()->SetLocalScale(Vector3(INFINITY));
             return o->AddComponent<Rigidbody>();
         },
         "transform is not finite"},
        {"hinge with no axis",
         [](GameObject* o) {
             auto* j = o->AddComponent<HingeJoint>();
             // A zero vector points nowhere, so the hinge would have no line to turn about.
             j->SetAxis(Vector3(0));
             return j;
         },
         "\"axis\" must be a direction"},
        {"hinge limits the wrong way round",
         [](GameObject* o) {
             auto* j = o->AddComponent<HingeJoint>();
             j->SetUseLimits(true);
             // The first value is the minimum and the second the maximum, so this asks for at
             // least 30 and at most -30, which no angle meets.
             j->SetLimits({30, -30});
             return j;
         },
         "\"limits\""},
        {"character joint twist the wrong way round",
         [](GameObject* o) {
             auto* j = o->AddComponent<CharacterJoint>();
             j->SetLowTwistLimit(40);
             j->SetHighTwistLimit(-40);
             return j;
         },
         "twist limits"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Staged as the loader stages objects: not live, so nothing reaches the simulation.
        GameObject* staged = harness.world().CreateDetached("Staged");
        Component* component = c.make(staged);
        std::string error;
        EXPECT_FALSE(component->Validate(error));
        // Only part of the message is matched, so the wording around it may change as long as the
        // field and the rule stay. The full error is printed on failure.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Each object is discarded before the next row, so no row sees components left by another.
        harness.world().DiscardDetached(staged);
    }
    // The defaults are all valid, a kinematic body may have no mass.
    GameObject* staged = harness.world().CreateDetached("Good");
    auto* rb = staged->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetMass(0);
    std::string error;
    // The list's type is spelled out because the pointers are of different classes and share only
    // the base Component. They all sit on one object, and the joints must be valid without a
    // connected body being set.
    for (Component* c : std::initializer_list<Component*>{
             staged->AddComponent<BoxCollider>(), staged->AddComponent<SphereCollider>(),
             staged->AddComponent<CapsuleCollider>(), rb, staged->AddComponent<HingeJoint>(),
             staged->AddComponent<CharacterJoint>()})
        EXPECT_TRUE(c->Validate(error)) << c->Type().name << ": " << error;
    harness.world().DiscardDetached(staged);
}

// The error has to lead to the place: the path through the parents, the component type and the
// field. Loading is all or nothing, so Level must be gone too, though only its child was bad.
TEST_F(ValidateTest, TheLoaderRefusesASceneWithABadCollider) {
    const bool loaded = harness.LoadSceneText(R"({"objects": [
        {"name": "Level", "children": [
            {"name": "Pillar", "components": [{"type": "CapsuleCollider", "radius": -0.4, "height": 3}]}]}]})");
    EXPECT_FALSE(loaded);
    EXPECT_NE(harness.lastError().find("Level/Pillar"), std::string::npos) << harness.lastError();
    EXPECT_NE(harness.lastError().find("CapsuleCollider"), std::string::npos) << harness.lastError();
    EXPECT_NE(harness.lastError().find("\"radius\" must be above 0"), std::string::npos)
        << harness.lastError();
    EXPECT_EQ(engine::GameObject::Find("Level"), nullptr);
    EXPECT_EQ(physics.ColliderCount(), 0);
}

TEST_F(ValidateTest, AbsurdSizesAreRefusedAtLoadWithTheFieldNamed) {
    // A box this size once reached Bullet and corrupted its broad phase.
    const struct {
        const char* component;
        const char* field;
    } cases[] = {{R"({"type": "BoxCollider", "size": [1e30, 1, 1]})", "size"},
                 {R"({"type": "SphereCollider", "radius": 1e9})", "radius"},
                 {R"({"type": "Rigidbody", "mass": 1e12})", "mass"},
                 {R"({"type": "BoxCollider", "center": [0, -1e7, 0]})", "center"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        EXPECT_FALSE(harness.LoadSceneText(std::string(R"({"objects": [{"name": "Crate", "components": [)") +
                                           c.component + "]}]}"));
        EXPECT_NE(harness.lastError().find("object \"Crate\""), std::string::npos) << harness.lastError();
        // The text must name the field and go on to what was expected, so a refusal for some other
        // reason does not pass.
        EXPECT_NE(harness.lastError().find(std::string("field \"") + c.field + "\": expected"), std::string::npos)
            << harness.lastError();
    }
    EXPECT_EQ(physics.ColliderCount(), 0);
}

// Along x the world size is 5000 * 1000 * 1000 = 5e9. The load succeeds because each number is
// checked on its own; the product shows only when the shape is built for the simulation.
TEST_F(ValidateTest, AShapeScaledBeyondAnyLevelIsLeftOutOfTheSimulation) {
    // Every value is within its own bounds; only their product under nested scales is absurd.
    ASSERT_TRUE(harness.LoadSceneText(R"({"objects": [{"name": "Big", "transform": {"scale": [1000, 1000, 1000]},
        "children": [{"name": "Bigger", "transform": {"scale": [1000, 1000, 1000]},
            "components": [{"type": "BoxCollider", "size": [5000, 1, 1]}]}]}]})"));
    Ground();
    // Several steps, so that a line logged on every step would give a count above 1.
    StepPhysics(3);
    EXPECT_EQ(harness.log().CountContaining("BoxCollider on \"Big/Bigger\" is left out of the simulation"), 1);
    EXPECT_TRUE(engine::Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), 20.0f)) << "the rest still runs";
}

TEST_F(ValidateTest, TheLoaderReadsPhysicsFieldsByName) {
    // Asserted, because the lines below use the objects found by name without checking them for
    // null. Constraints come in both forms, a single name and a list whose flags are combined.
    ASSERT_TRUE(harness.LoadSceneText(R"({"objects": [
        {"name": "Player", "layer": 11, "transform": {"position": [0, 1, 0]}, "components": [
            {"type": "CapsuleCollider", "radius": 0.4, "height": 2, "direction": 1,
             "material": {"dynamicFriction": 0.1, "staticFriction": 0.1, "frictionCombine": "Average"}},
            {"type": "Rigidbody", "mass": 80, "constraints": "FreezeRotation", "useGravity": true}]},
        {"name": "Door", "components": [
            {"type": "BoxCollider", "size": [1, 2, 0.1], "isTrigger": false},
            {"type": "Rigidbody", "constraints": ["FreezePositionY", "FreezeRotationX"]},
            {"type": "HingeJoint", "axis": [0, 1, 0], "useLimits": true, "limits": {"min": 0, "max": 90}}]}]})"))
        << harness.lastError();
    auto* player = engine::GameObject::Find("Player");
    auto* capsule = player->GetComponent<engine::CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->radius(), 0.4f);
    EXPECT_FLOAT_EQ(capsule->material().dynamicFriction, 0.1f);
    auto* rb = player->GetComponent<engine::Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 80.0f);
    EXPECT_TRUE(rb->freezeRotation());
    auto* door = engine::GameObject::Find("Door");
    EXPECT_EQ(door->GetComponent<engine::Rigidbody>()->constraints(),
              engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotationX);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma in {0, 90} would otherwise split the macro's arguments.
    EXPECT_EQ(door->GetComponent<engine::HingeJoint>()->limits(), (engine::JointLimits{0, 90}));
    // A key the material does not know refuses the scene, so a misspelt or wrong name is reported
    // instead of leaving the default in force unnoticed.
    EXPECT_FALSE(harness.LoadSceneText(R"({"objects": [{"name": "X", "components": [
        {"type": "BoxCollider", "material": {"friction": 1}}]}]})"));
    EXPECT_NE(harness.lastError().find("unknown key \"friction\""), std::string::npos) << harness.lastError();
}

TEST_F(ValidateTest, AColliderMadeBadAtRuntimeIsLeftOutWithOneLine) {
    Ground();
    engine::GameObject* ball = Ball("Ball", Vector3(0, 3, 0));
    auto* sphere = ball->GetComponent<engine::SphereCollider>();
    // One step with the good radius first, so the collider is already in the simulation and has to
    // be taken out, not merely kept from entering.
    StepPhysics(1);
    sphere->SetRadius(-1);
    StepPhysics(3);
    EXPECT_EQ(harness.log().CountContaining("SphereCollider on \"Ball\" is left out of the simulation"), 1);
    // The ray ends at y = 1, short of the ground. The ball is still near y = 3 after so few steps,
    // so its collider would be hit at once if it were still there.
    EXPECT_FALSE(engine::Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), 9.0f));
    sphere->SetRadius(0.25f);
    Simulate(2.0f);
    // A good radius brings the collider back without any other call. The ball comes to rest with
    // its centre one radius, 0.25, above the ground; without a collider it would fall through.
    EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.02f);
}

}  // namespace
}  // namespace physics_test
