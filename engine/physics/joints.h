// Joints: tie the Rigidbody on the joint's object to a connected body (or to a fixed point in the
// world when none is set) for doors and rag dolls. Anchor and axis are in the object's local space;
// the connected side's anchor is taken from where the bodies are when the joint starts. Angles are
// in degrees, measured from that starting pose. Part of engine/physics.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {

class Rigidbody;
namespace detail {
struct JointState;
class PhysicsWorld;
}  // namespace detail

struct JointLimits {
    float min = 0.0f;  // degrees
    float max = 0.0f;
    friend bool operator==(const JointLimits&, const JointLimits&) = default;
};

class Joint : public Behaviour {
    CS_TYPE(Joint)
public:
    ~Joint() override;

    Ref<Rigidbody> connectedBody() const { return connectedBody_; }
    void SetConnectedBody(Ref<Rigidbody> body);
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(const Vector3& anchor);
    Vector3 axis() const { return axis_; }
    void SetAxis(const Vector3& axis);
    // Whether the two joined bodies collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool value);

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint() = default;  // a joint is a HingeJoint or a CharacterJoint
    void Changed();

private:
    friend class detail::PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_{0.0f};
    Vector3 axis_{1.0f, 0.0f, 0.0f};
    bool enableCollision_ = false;
    detail::JointState* state_ = nullptr;
};

// Turns about `axis` through `anchor`, within `limits` when `useLimits` is set.
class HingeJoint final : public Joint {
    CS_TYPE(HingeJoint)
public:
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool value);
    JointLimits limits() const { return limits_; }
    void SetLimits(const JointLimits& limits);
    // The current angle about the axis, in degrees (right-handed about the axis).
    float angle() const;

    bool Validate(std::string& error) const override;

private:
    bool useLimits_ = false;
    JointLimits limits_;
};

// A ball joint for limbs: the twist about `axis` stays within [lowTwistLimit, highTwistLimit], and
// the axis swings within an elliptic cone: swing1Limit about `swingAxis`, swing2Limit about the axis
// perpendicular to both.
class CharacterJoint final : public Joint {
    CS_TYPE(CharacterJoint)
public:
    Vector3 swingAxis() const { return swingAxis_; }
    void SetSwingAxis(const Vector3& axis);
    float lowTwistLimit() const { return lowTwistLimit_; }
    void SetLowTwistLimit(float degrees);
    float highTwistLimit() const { return highTwistLimit_; }
    void SetHighTwistLimit(float degrees);
    float swing1Limit() const { return swing1Limit_; }
    void SetSwing1Limit(float degrees);
    float swing2Limit() const { return swing2Limit_; }
    void SetSwing2Limit(float degrees);

    bool Validate(std::string& error) const override;

private:
    Vector3 swingAxis_{0.0f, 1.0f, 0.0f};
    float lowTwistLimit_ = -20.0f;
    float highTwistLimit_ = 70.0f;
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
};

}  // namespace engine
