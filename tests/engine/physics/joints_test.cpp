// Joints keep their bodies together and within their limits: pendulums on a hinge, a door between
// two bodies, and a limb on a character joint swinging and twisting against its cone.
#include <algorithm>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::CharacterJoint;
using engine::HingeJoint;
using engine::JointLimits;
using engine::Quaternion;

class JointsTest : public PhysicsTest {
protected:
    // A small box hanging from `anchor` (local to the box) on a hinge; the joint comes first on the
    // object, before its Rigidbody.
    HingeJoint* Pendulum(const Vector3& position, const Vector3& anchor, const Vector3& axis) {
        engine::GameObject* arm = Object("Arm", position);
        auto* hinge = arm->AddComponent<HingeJoint>();
        hinge->SetAnchor(anchor);
        hinge->SetAxis(axis);
        arm->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.2f));
        arm->AddComponent<engine::Rigidbody>();
        return hinge;
    }
};

// The signed angle of a rotation about `axis`, from `reference` (a direction across the axis).
float AngleAbout(const Quaternion& rotation, const Vector3& axis, const Vector3& reference) {
    return engine::Math::SignedAngle(reference, rotation * reference, axis);
}

TEST_F(JointsTest, AHingedPendulumSwingsWithinItsLimits) {
    struct Case {
        const char* name;
        Vector3 position, anchor;
        bool useLimits;
        JointLimits limits;
        float restAngle;  // where gravity leaves it
    };
    const Case cases[] = {
        {"held at -30", {1, 3, 0}, {-1, 0, 0}, true, {-30, 30}, -30},
        {"from the other side, held at 45", {-1, 3, 0}, {1, 0, 0}, true, {-90, 45}, 45},
        {"free: hangs straight down", {1, 3, 0}, {-1, 0, 0}, false, {}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HingeJoint* hinge = Pendulum(c.position, c.anchor, Vector3(0, 0, 1));
        hinge->SetUseLimits(c.useLimits);
        hinge->SetLimits(c.limits);
        auto* arm = hinge->gameObject();
        float low = 0, high = 0, drift = 0;
        for (int i = 0; i < 300; ++i) {
            StepPhysics(1);
            const float a = hinge->angle();
            low = std::min(low, a);
            high = std::max(high, a);
            // The anchor stays where it was.
            const Vector3 pivot = arm->transform()->TransformPoint(c.anchor);
            drift = std::max(drift, glm::length(pivot - Vector3(0, 3, 0)));
        }
        EXPECT_LT(drift, 0.05f) << "the anchor held";
        if (c.useLimits) {
            EXPECT_GE(low, c.limits.min - 3.0f);
            EXPECT_LE(high, c.limits.max + 3.0f);
        } else {
            EXPECT_LT(low, -150.0f) << "swings well past the bottom";
        }
        // Free, it still swings; limited, it has settled.
        if (c.useLimits) {
            EXPECT_NEAR(hinge->angle(), c.restAngle, 3.0f);
        }
        // angle() is the body's own turn about the axis.
        const float own = AngleAbout(arm->transform()->rotation(), Vector3(0, 0, 1), Vector3(1, 0, 0));
        EXPECT_NEAR(engine::Math::DeltaAngle(own, hinge->angle()), 0.0f, 1.0f);
        engine::Destroy(arm);
        harness.Step(1);
    }
}

TEST_F(JointsTest, ADoorHingedToAFrameSwingsOpenToItsLimit) {
    engine::GameObject* frame = Crate("Frame", Vector3(0, 1, 0), Vector3(0.2f, 2, 0.2f));
    Body(frame)->SetIsKinematic(true);
    engine::GameObject* door = Crate("Door", Vector3(0.6f, 1, 0), Vector3(1, 2, 0.1f));
    Body(door)->SetUseGravity(false);
    auto* hinge = door->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(Body(frame));
    hinge->SetAnchor(Vector3(-0.6f, 0, 0));  // the frame's centre line
    hinge->SetAxis(Vector3(0, 1, 0));
    hinge->SetUseLimits(true);
    hinge->SetLimits({0, 90});
    StepPhysics(1);
    // Pushed at its far edge so it turns positively about +Y.
    Body(door)->AddForceAtPosition(Vector3(0, 0, -1), door->transform()->TransformPoint(Vector3(0.5f, 0, 0)),
                                   engine::ForceMode::Impulse);
    float high = 0, drift = 0;
    for (int i = 0; i < 150; ++i) {
        StepPhysics(1);
        high = std::max(high, hinge->angle());
        const Vector3 pivot = door->transform()->TransformPoint(Vector3(-0.6f, 0, 0));
        drift = std::max(drift, glm::length(pivot - Vector3(0, 1, 0)));
    }
    EXPECT_LT(drift, 0.05f) << "the hinge held";
    EXPECT_GT(high, 80.0f);
    EXPECT_LE(high, 93.0f);
    EXPECT_EQ(physics.JointCount(), 1);
}

TEST_F(JointsTest, ALimbOnACharacterJointSwingsWithinItsCone) {
    // A limb lying along +x from a fixed shoulder; gravity swings it down about +Z.
    engine::GameObject* limb = Crate("Limb", Vector3(0.5f, 3, 0), Vector3(1, 0.2f, 0.2f));
    auto* joint = limb->AddComponent<CharacterJoint>();
    joint->SetAnchor(Vector3(-0.5f, 0, 0));
    joint->SetAxis(Vector3(1, 0, 0));
    joint->SetSwingAxis(Vector3(0, 0, 1));
    joint->SetSwing1Limit(30);
    joint->SetSwing2Limit(30);
    float widest = 0;
    for (int i = 0; i < 200; ++i) {
        StepPhysics(1);
        const Vector3 along = limb->transform()->rotation() * Vector3(1, 0, 0);
        widest = std::max(widest, engine::Math::Angle(Vector3(1, 0, 0), along));
        const Vector3 shoulder = limb->transform()->TransformPoint(Vector3(-0.5f, 0, 0));
        ASSERT_LT(glm::length(shoulder - Vector3(0, 3, 0)), 0.05f) << "step " << i;
    }
    EXPECT_GT(widest, 25.0f);
    EXPECT_LT(widest, 35.0f);
}

TEST_F(JointsTest, ALimbTwistsWithinItsLowAndHighLimits) {
    struct Case {
        const char* name;
        float spin;  // about the limb's own axis, radians per second
        float expectedExtreme;
    };
    const Case cases[] = {{"twisted forward to the high limit", 3.0f, 70.0f},
                          {"twisted back to the low limit", -3.0f, -20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hanging straight down from its top, the twist axis along its length.
        engine::GameObject* limb = Crate("Limb", Vector3(0, 2.5f, 0), Vector3(0.2f, 1, 0.3f));
        auto* joint = limb->AddComponent<CharacterJoint>();
        joint->SetAnchor(Vector3(0, 0.5f, 0));
        joint->SetAxis(Vector3(0, 1, 0));
        joint->SetSwingAxis(Vector3(1, 0, 0));
        joint->SetLowTwistLimit(-20);
        joint->SetHighTwistLimit(70);
        StepPhysics(1);
        Body(limb)->SetAngularVelocity(Vector3(0, c.spin, 0));
        float low = 0, high = 0;
        for (int i = 0; i < 100; ++i) {
            StepPhysics(1);
            const float twist = AngleAbout(limb->transform()->rotation(), Vector3(0, 1, 0), Vector3(0, 0, 1));
            low = std::min(low, twist);
            high = std::max(high, twist);
        }
        EXPECT_GE(low, -20.0f - 5.0f);
        EXPECT_LE(high, 70.0f + 5.0f);
        EXPECT_NEAR(c.spin > 0 ? high : low, c.expectedExtreme, 5.0f);
        engine::Destroy(limb);
        harness.Step(1);
    }
}

TEST_F(JointsTest, AJointWithoutARigidbodyIsReportedOnce) {
    engine::GameObject* lonely = Object("Lonely", Vector3(0));
    lonely->AddComponent<HingeJoint>();
    StepPhysics(3);
    EXPECT_EQ(harness.log().CountContaining("HingeJoint on \"Lonely\" needs a Rigidbody"), 1);
}

}  // namespace
}  // namespace physics_test
