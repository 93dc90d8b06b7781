// Rigidbody: puts its object under the simulation. Every collider on the object and on children
// without a Rigidbody of their own is part of the body. A dynamic body is moved by the solver and its
// Transform follows after each physics step; a kinematic body follows its Transform (a teleport) or
// MovePosition/MoveRotation (a move that carries what rests on it). Part of engine/physics.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

namespace detail {
struct BodyState;
class PhysicsWorld;
}  // namespace detail

enum class ForceMode {
    Force,           // mass × distance / time², applied over the next step
    Impulse,         // mass × distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
    Acceleration,    // distance / time², over the next step, whatever the mass
};

// Axes the solver may not move or turn the body along, in world space. Bit values as content uses
// them ("FreezeRotation", ["FreezePositionX", "FreezeRotationY"] or a number).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasAny(RigidbodyConstraints value, RigidbodyConstraints bits) {
    return (static_cast<int>(value) & static_cast<int>(bits)) != 0;
}

// Discrete bodies are checked where each step puts them; continuous ones are swept so that a small
// fast body (a grenade) does not pass through a thin wall.
enum class CollisionDetectionMode { Discrete, Continuous };

class Rigidbody final : public Behaviour {
    CS_TYPE(Rigidbody)
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    // Linear and angular drag: each step the velocity is divided by (1 + drag × step length).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    bool freezeRotation() const;
    void SetFreezeRotation(bool value);
    // Radians per second; the solver clamps the spin to it.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float value);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 angularVelocity() const;  // radians per second, world space
    void SetAngularVelocity(const Vector3& velocity);
    // The body's pose as the simulation has it (the object's origin). Setting it teleports the body
    // and its Transform.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 worldCenterOfMass() const;
    // Velocity of the body at a world point, spin included.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);  // in local axes
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `explosionPosition` (moved down by `upwardsModifier`, which throws bodies up),
    // fading linearly to nothing at `explosionRadius`; a radius of 0 reaches everywhere at full force.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Kinematic bodies: where the body is at the end of the next step; things it pushes or carries
    // on the way are moved along. A dynamic body is placed there (teleported).
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsWorld;
    void Changed(uint32_t what);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float maxAngularVelocity_ = 7.0f;
    CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
    // Held here while the body is not simulated, handed to the simulation when it starts.
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    detail::BodyState* state_ = nullptr;
};

}  // namespace engine
