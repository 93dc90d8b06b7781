// Joints: fields, checks and registration; the Bullet constraints are built by the module.
#include "engine/physics/joints.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/detail/physics_world.h"
#include "engine/physics/physics_codecs.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Gives null when no physics module is current. OnEnable, angle and the destructor test for that;
// OnDisable and Changed dereference the result directly, so they rely on a module being current
// whenever state_ is set.
detail::PhysicsWorld* Running() {
    PhysicsModule* m = PhysicsModule::Current();
    return m ? &m->world() : nullptr;
}

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

CS_DEFINE_TYPE(Joint, Behaviour)

void Joint::Reflect(TypeBuilder<Joint>& t) {
    // Registers the setters rather than the fields, so a value written through a property also
    // passes through Changed.
    t.Property("connectedBody", &Joint::connectedBody, &Joint::SetConnectedBody)
        .Property("anchor", &Joint::anchor, &Joint::SetAnchor)
        .Property("axis", &Joint::axis, &Joint::SetAxis)
        .Property("enableCollision", &Joint::enableCollision, &Joint::SetEnableCollision);
}

// The world is handed this joint by raw pointer, so a joint that still has state_ is removed
// before its memory goes. The module may already be gone at this point, hence the second test.
Joint::~Joint() {
    if (state_)
        if (detail::PhysicsWorld* w = Running()) w->RemoveJoint(this);
}

void Joint::OnEnable() {
    if (detail::PhysicsWorld* w = Running()) w->AddJoint(this);
}

void Joint::OnDisable() {
    if (state_) Running()->RemoveJoint(this);
}

// Setters store their value first and then call this, so the world is notified with the new value
// already in place. Without state_ the value is just kept in the field. Nothing is checked on the
// way in: a bad value is stored and shows up only when Validate runs.
void Joint::Changed() {
    if (state_) Running()->JointChanged(this);
}

void Joint::SetConnectedBody(Ref<Rigidbody> body) {
    connectedBody_ = body;
    Changed();
}

void Joint::SetAnchor(const Vector3& anchor) {
    anchor_ = anchor;
    Changed();
}

void Joint::SetAxis(const Vector3& axis) {
    axis_ = axis;
    Changed();
}

void Joint::SetEnableCollision(bool value) {
    enableCollision_ = value;
    Changed();
}

// Writes error only on failure and leaves it untouched on success. The derived joints run this
// check before their own.
bool Joint::Validate(std::string& error) const {
    if (!detail::IsFinite(anchor_)) {
        error = "\"anchor\" must be finite numbers";
        return false;
    }
    // Any length from 1e-6 up passes, so (0, 0, 2) is accepted without being normalized. The
    // finite test has to come along because a NaN length compares false with < and would slip
    // through.
    if (!detail::IsFinite(axis_) || glm::length(axis_) < 1e-6f) {
        error = "\"axis\" must be a direction, not zero";
        return false;
    }
    return true;
}

CS_DEFINE_TYPE(HingeJoint, Joint)

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Property("useLimits", &HingeJoint::useLimits, &HingeJoint::SetUseLimits)
        .Property("limits", &HingeJoint::limits, &HingeJoint::SetLimits);
}

void HingeJoint::SetUseLimits(bool value) {
    useLimits_ = value;
    Changed();
}

void HingeJoint::SetLimits(const JointLimits& limits) {
    limits_ = limits;
    Changed();
}

// Bullet reports radians, so a quarter turn of pi/2 comes back as 90. The result is also 0 when
// there is no world or no constraint, so 0 alone does not prove the hinge is at rest. The
// static_cast relies on ConstraintOf yielding a hinge constraint for a HingeJoint.
float HingeJoint::angle() const {
    detail::PhysicsWorld* w = Running();
    auto* hinge = w ? static_cast<btHingeConstraint*>(w->ConstraintOf(this)) : nullptr;
    return hinge ? hinge->getHingeAngle() * Math::Rad2Deg : 0.0f;
}

bool HingeJoint::Validate(std::string& error) const {
    if (!Joint::Validate(error)) return false;
    // Limits are checked only while useLimits_ is on, so a bad pair can sit unnoticed until the
    // flag is set. Equal values pass; min 10 with max -10 fails.
    if (useLimits_ && !(Finite(limits_.min) && Finite(limits_.max) && limits_.min <= limits_.max &&
                        limits_.min >= -180.0f && limits_.max <= 180.0f)) {
        error = Log::Concat("\"limits\" must satisfy -180 <= min <= max <= 180, got min ", limits_.min,
                            ", max ", limits_.max);
        return false;
    }
    return true;
}

CS_DEFINE_TYPE(CharacterJoint, Joint)

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
    t.Property("swingAxis", &CharacterJoint::swingAxis, &CharacterJoint::SetSwingAxis)
        .Property("lowTwistLimit", &CharacterJoint::lowTwistLimit, &CharacterJoint::SetLowTwistLimit)
        .Property("highTwistLimit", &CharacterJoint::highTwistLimit, &CharacterJoint::SetHighTwistLimit)
        .Property("swing1Limit", &CharacterJoint::swing1Limit, &CharacterJoint::SetSwing1Limit)
        .Property("swing2Limit", &CharacterJoint::swing2Limit, &CharacterJoint::SetSwing2Limit);
}

void CharacterJoint::SetSwingAxis(const Vector3& axis) {
    swingAxis_ = axis;
    Changed();
}

void CharacterJoint::SetLowTwistLimit(float degrees) {
    lowTwistLimit_ = degrees;
    Changed();
}

void CharacterJoint::SetHighTwistLimit(float degrees) {
    highTwistLimit_ = degrees;
    Changed();
}

void CharacterJoint::SetSwing1Limit(float degrees) {
    swing1Limit_ = degrees;
    Changed();
}

void CharacterJoint::SetSwing2Limit(float degrees) {
    swing2Limit_ = degrees;
    Changed();
}

bool CharacterJoint::Validate(std::string& error) const {
    if (!Joint::Validate(error)) return false;
    if (!detail::IsFinite(swingAxis_) || glm::length(swingAxis_) < 1e-6f) {
        error = "\"swingAxis\" must be a direction, not zero";
        return false;
    }
    // Unlike the hinge, there is no flag to skip this check. The limits are signed: -20 and 70
    // pass, 70 and -20 fail on order.
    if (!(Finite(lowTwistLimit_) && Finite(highTwistLimit_) && lowTwistLimit_ <= highTwistLimit_ &&
          lowTwistLimit_ >= -180.0f && highTwistLimit_ <= 180.0f)) {
        error = Log::Concat("twist limits must satisfy -180 <= lowTwistLimit <= highTwistLimit <= 180, got ",
                            lowTwistLimit_, " and ", highTwistLimit_);
        return false;
    }
    // Each swing limit is a single unsigned angle, so -10 is refused while 0 and 180 pass. The
    // name travels with the value for the message, and swing1Limit is reported first if both are
    // bad.
    for (const auto& [name, value] :
         {std::pair{"swing1Limit", swing1Limit_}, std::pair{"swing2Limit", swing2Limit_}}) {
        if (!(Finite(value) && value >= 0.0f && value <= 180.0f)) {
            error = Log::Concat("\"", name, "\" must be within 0..180, got ", value);
            return false;
        }
    }
    return true;
}

}  // namespace engine
