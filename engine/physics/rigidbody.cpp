// Rigidbody: fields, forces and moves, forwarded to the Bullet body while the module simulates it.
#include "engine/physics/rigidbody.h"

#include <cassert>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/physics_world.h"
#include "engine/physics/physics_codecs.h"
#include "engine/physics/physics_module.h"

namespace engine {

namespace {

// Null while no PhysicsModule exists. Code below that has a non-null state_ dereferences the
// result unchecked, so state_ may only be set while a module is running. This file reads state_
// but never assigns it; PhysicsWorld, a friend, does that.
detail::PhysicsWorld* Running() {
    PhysicsModule* m = PhysicsModule::Current();
    return m ? &m->world() : nullptr;
}

// A non-finite force or velocity is a programming error: it asserts in debug builds and is refused
// (one log line) in release, so it cannot reach the simulation.
bool Accept(const Rigidbody& rb, const char* what, const Vector3& v) {
    // Finite values leave here without touching the log. The callers rely on false to return
    // before they store or forward anything.
    if (detail::IsFinite(v)) return true;
    Log::Error("Rigidbody on \"", rb.gameObject()->Path(), "\": ", what, " (", v.x, ", ", v.y, ", ", v.z,
               ") is not finite; ignored");
    PhysicsModule* m = PhysicsModule::Current();
    // The log line is written first, so the values are on record if the assert stops the program.
    // Without a module, or with assertOnInvalidState off, the value is only refused.
    assert(!(m && m->settings().assertOnInvalidState) &&
           "a non-finite value was given to a Rigidbody; see the log");
    (void)m;
    // The cast above keeps m from counting as unused when NDEBUG removes the assert.
    return false;
}

}  // namespace

CS_DEFINE_TYPE(Rigidbody, Behaviour)

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    // Each writable property goes through its setter, so a change to a simulated body reaches the
    // simulation the same way as a call from game code. "constraints" and "freezeRotation" write
    // the same field. For mass, Validate is stricter than the range: a body that is not kinematic
    // needs more than 0.
    t.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass).Range(0, kMaxMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag).Range(0, kMaxShapeSize)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag).Range(0, kMaxShapeSize)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
        .Property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::SetFreezeRotation)
        .Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity).Range(0, kMaxShapeSize)
        .Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                  &Rigidbody::SetCollisionDetectionMode)
        .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity).Range(-kMaxShapeSize, kMaxShapeSize)
        .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity).Range(-kMaxShapeSize, kMaxShapeSize)
        .Method("Sleep", &Rigidbody::Sleep)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

// Covers a body destroyed while it still has simulation state. Unlike OnDisable, it also allows
// for the module being gone already.
Rigidbody::~Rigidbody() {
    if (state_)
        if (detail::PhysicsWorld* w = Running()) w->RemoveBody(this);
}

// With no module running this does nothing; the module picks up components enabled earlier at its
// first step or query.
void Rigidbody::OnEnable() {
    if (detail::PhysicsWorld* w = Running()) w->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (state_) Running()->RemoveBody(this);
}

// Tells the simulation which group of settings is out of date. Without state there is nobody to
// tell, and the field alone holds the value until the body is added.
void Rigidbody::Changed(uint32_t what) {
    if (state_) Running()->BodyChanged(this, what);
}

void Rigidbody::SetMass(float mass) {
    // Setting the current value again returns early, here and in the setters below, so the
    // simulation is not asked to refresh a body that did not change.
    if (mass_ == mass) return;
    mass_ = mass;
    Changed(detail::kChangeBodySettings);
}

void Rigidbody::SetDrag(float drag) {
    if (drag_ == drag) return;
    drag_ = drag;
    Changed(detail::kChangeBodySettings);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (angularDrag_ == drag) return;
    angularDrag_ = drag;
    Changed(detail::kChangeBodySettings);
}

void Rigidbody::SetUseGravity(bool value) {
    if (useGravity_ == value) return;
    useGravity_ = value;
    Changed(detail::kChangeBodySettings);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    // Has its own change flag, apart from the settings flag the other setters raise, so the
    // simulation can tell a switch between dynamic and kinematic from a plain settings change.
    Changed(detail::kChangeBodyKinematic);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    if (constraints_ == constraints) return;
    constraints_ = constraints;
    Changed(detail::kChangeBodySettings);
}

bool Rigidbody::freezeRotation() const {
    // True only when all three rotation axes are frozen. With X and Y frozen the bits are 16 + 32
    // = 48, and 48 & 112 gives 48, not 112, so the answer is false; HasAny would say true.
    return (constraints_ & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool value) {
    const int rotation = static_cast<int>(RigidbodyConstraints::FreezeRotation);
    const int bits = static_cast<int>(constraints_);
    // Touches the rotation bits and keeps the position bits: 114 (FreezePositionX plus all
    // rotation) becomes 114 & ~112 = 2 when value is false.
    SetConstraints(static_cast<RigidbodyConstraints>(value ? bits | rotation : bits & ~rotation));
    // A body that may not turn keeps no spin.
    if (value) SetAngularVelocity(Vector3(0.0f));
}

void Rigidbody::SetMaxAngularVelocity(float value) {
    maxAngularVelocity_ = value;
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    if (collisionDetection_ == mode) return;
    collisionDetection_ = mode;
    Changed(detail::kChangeBodySettings);
}

Vector3 Rigidbody::velocity() const {
    // The solver changes the velocity during steps, so a live body is asked directly; velocity_
    // keeps the value last set and may be behind.
    if (state_ && state_->body) return detail::ToGlm(state_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    // Stored as given while the body is not simulated (content is checked by Validate); a simulated
    // body refuses what it cannot integrate.
    if (state_ && !Accept(*this, "velocity", velocity)) return;
    velocity_ = velocity;
    // Realize hands back the Bullet body, or null when there is none to act on; the stored value
    // is then all that changes. A kinematic body also keeps only the stored value.
    if (btRigidBody* b = state_ ? Running()->Realize(this) : nullptr) {
        if (isKinematic_) return;
        // The linear factor scales each axis, so a component along an axis with factor 0 is
        // dropped. The activate call is needed because Bullet does not move a sleeping body, even
        // one with a new velocity.
        b->setLinearVelocity(detail::ToBt(velocity) * b->getLinearFactor());
        b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (state_ && state_->body) return detail::ToGlm(state_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (state_ && !Accept(*this, "angular velocity", velocity)) return;
    angularVelocity_ = velocity;
    if (btRigidBody* b = state_ ? Running()->Realize(this) : nullptr) {
        if (isKinematic_) return;
        b->setAngularVelocity(detail::ToBt(velocity) * b->getAngularFactor());
        b->activate(true);
    }
}

Vector3 Rigidbody::position() const {
    if (state_ && state_->body) {
        Vector3 p;
        Quaternion q;
        // The pose is fetched through the world because Bullet places a body by its centre of
        // mass, while this returns the object's origin. worldCenterOfMass reads the Bullet
        // position directly.
        Running()->BodyPose(*state_, p, q);
        return p;
    }
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (state_ && state_->body) {
        Vector3 p;
        Quaternion q;
        Running()->BodyPose(*state_, p, q);
        return q;
    }
    return transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& position) {
    if (!Accept(*this, "position", position)) return;
    // A simulated body is teleported with its current rotation, so only the position changes.
    // SetRotation mirrors this with the current position.
    if (state_ && Running()->Realize(this))
        Running()->Teleport(*state_, position, rotation());
    else
        transform()->SetPosition(position);
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    if (!detail::IsFinite(rotation)) {
        // Accept takes a vector, so a NaN vector stands in for the bad quaternion to get the same
        // log line and assert. The log therefore shows nan, not the components that were passed.
        Accept(*this, "rotation", Vector3(NAN));
        return;
    }
    if (state_ && Running()->Realize(this))
        Running()->Teleport(*state_, position(), glm::normalize(rotation));
    else
        transform()->SetRotation(rotation);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (state_ && state_->body) return detail::ToGlm(state_->body->getCenterOfMassPosition());
    return transform()->position();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Without a Bullet body the stored linear velocity is returned and spin is left out.
    if (!(state_ && state_->body)) return velocity_;
    const btRigidBody& b = *state_->body;
    // Bullet expects the offset from the centre of mass in world axes, and returns the linear
    // velocity plus the spin crossed with that offset.
    return detail::ToGlm(b.getVelocityInLocalPoint(detail::ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!Accept(*this, "force", force) || !Accept(*this, "force position", position)) return;
    btRigidBody* b = state_ ? Running()->Realize(this) : nullptr;
    if (!b || isKinematic_) return;
    const btVector3 f = detail::ToBt(force);
    // The lever arm runs from the centre of mass in world axes; a push through the centre gives a
    // zero arm and no turn.
    const btVector3 r = detail::ToBt(position) - b->getCenterOfMassPosition();
    // Bullet stores the inverse mass, which is 0 for a body it does not move by forces; the check
    // avoids dividing by it.
    const float m = b->getInvMass() > 0.0f ? 1.0f / b->getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(f, r);
            break;
        case ForceMode::Acceleration:
            b->applyForce(f * m, r);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(f, r);
            break;
        case ForceMode::VelocityChange:
            // Scaling by the mass makes the linear change independent of it, but the turn from the
            // offset still depends on the inertia.
            b->applyImpulse(f * m, r);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Accept(*this, "force", force)) return;
    btRigidBody* b = state_ ? Running()->Realize(this) : nullptr;
    if (!b || isKinematic_) return;
    const btVector3 f = detail::ToBt(force);
    const float m = b->getInvMass() > 0.0f ? 1.0f / b->getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again, which cancels it: an acceleration of 3 on a mass
            // of 2 becomes a force of 6, and 6 / 2 is 3.
            b->applyCentralForce(f * m);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(f * m);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // Turns the local vector into world axes; AddForce then does the finite check and the waking.
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Accept(*this, "torque", torque)) return;
    btRigidBody* b = state_ ? Running()->Realize(this) : nullptr;
    if (!b || isKinematic_) return;
    const btVector3 t = detail::ToBt(torque);
    // Acceleration and velocity change ignore the inertia: they are angular accelerations and spins.
    auto inertiaTimes = [b](const btVector3& v) {
        const btMatrix3x3& r = b->getWorldTransform().getBasis();
        // Local inertia is a diagonal in the body's own axes, so the vector is turned into them,
        // scaled per axis and turned back. For an unrotated body with inertia (2, 4, 6), an
        // acceleration of (0, 3, 0) gives a torque of (0, 12, 0), which Bullet's inverse inertia
        // turns back into 3.
        return r * (b->getLocalInertia() * (r.transpose() * v));
    };
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            b->applyTorque(inertiaTimes(t));
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // Adds to the spin directly, so no inertia is involved; the angular factor has to be
            // applied by hand here to respect locked axes.
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    if (!Accept(*this, "explosion position", explosionPosition) ||
        !Accept(*this, "explosion values", Vector3(explosionForce, explosionRadius, upwardsModifier)))
        return;
    const Vector3 center = worldCenterOfMass();
    // The fade uses the distance to the real explosion point; only the direction below uses the
    // lowered one.
    const float distance = glm::length(center - explosionPosition);
    float scale = 1.0f;
    if (explosionRadius > 0.0f) {
        if (distance > explosionRadius) return;
        scale = 1.0f - distance / explosionRadius;
    }
    // Moving the centre down makes the push lift what it hits.
    Vector3 dir = center - (explosionPosition - Vector3(0.0f, upwardsModifier, 0.0f));
    const float len = glm::length(dir);
    // A body at the lowered centre has no direction, so it is pushed straight up instead of
    // dividing by almost 0.
    dir = len > 1e-6f ? dir / len : Vector3(0.0f, 1.0f, 0.0f);
    // With the explosion at the origin, the body at (4, 0, 0), force 100, radius 10 and
    // upwardsModifier 3, the scale is 0.6, the direction (0.8, 0.6, 0) and the push (48, 36, 0).
    AddForce(dir * explosionForce * scale, mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!Accept(*this, "MovePosition target", position)) return;
    if (!state_) {
        transform()->SetPosition(position);
        return;
    }
    // Only records the target, so a second call before the simulation takes it replaces the first.
    // Position and rotation have separate flags and can be requested independently.
    state_->hasMovePosition = true;
    state_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!detail::IsFinite(rotation)) {
        Accept(*this, "MoveRotation target", Vector3(NAN));
        return;
    }
    if (!state_) {
        transform()->SetRotation(rotation);
        return;
    }
    state_->hasMoveRotation = true;
    state_->moveRotation = glm::normalize(rotation);
}

void Rigidbody::Sleep() {
    btRigidBody* b = state_ ? Running()->Realize(this) : nullptr;
    if (!b || isKinematic_) return;
    // The velocities are cleared before the state is set, so the body does not resume its old
    // motion when something wakes it.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = state_ ? Running()->Realize(this) : nullptr) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    if (!(state_ && state_->body)) return false;
    return state_->body->getActivationState() == ISLAND_SLEEPING;
}

bool Rigidbody::Validate(std::string& error) const {
    auto finite = [](float v) { return std::isfinite(v); };
    // Written as a negated "is valid" test because comparisons with NaN are false; a plain mass_
    // <= 0 would let NaN through. The first failing check sets the error and ends the search.
    if (!isKinematic_ && !(mass_ > 0.0f && finite(mass_))) {
        error = Log::Concat("\"mass\" must be above 0 for a body that is not kinematic, got ", mass_);
        return false;
    }
    if (!(drag_ >= 0.0f && finite(drag_))) {
        error = Log::Concat("\"drag\" must be 0 or more, got ", drag_);
        return false;
    }
    if (!(angularDrag_ >= 0.0f && finite(angularDrag_))) {
        error = Log::Concat("\"angularDrag\" must be 0 or more, got ", angularDrag_);
        return false;
    }
    // Goes through the getters, so for a simulated body this checks the solver's values, not the
    // stored ones.
    if (!detail::IsFinite(velocity()) || !detail::IsFinite(angularVelocity())) {
        error = "\"velocity\" and \"angularVelocity\" must be finite numbers";
        return false;
    }
    if (const GameObject* o = gameObject()) {
        const Transform* t = o->transform();
        if (!detail::IsFinite(t->localPosition()) || !detail::IsFinite(t->localRotation()) ||
            !detail::IsFinite(t->localScale())) {
            error = "the object's transform is not finite";
            return false;
        }
    }
    return true;
}

}  // namespace engine
