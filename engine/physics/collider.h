// Colliders: the shapes the physics module knows a scene by, and what a contact event carries.
// A collider with no Rigidbody on its object or above it is static: it stays where its Transform
// puts it, and moving the Transform moves it. Under a Rigidbody it becomes part of that body.
// The transform's scale applies to the shape. Part of engine/physics (see physics.h).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderState;
class PhysicsWorld;
}  // namespace detail

// How two touching materials combine a value; of two different modes the later one in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
    friend bool operator==(const PhysicMaterial&, const PhysicMaterial&) = default;
};

// The combined value of two materials' values `a` and `b`.
float CombineMaterialValue(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};  // half the size
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(const Vector3& p) const;
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Behaviour {
    CS_TYPE(Collider)
public:
    ~Collider() override;

    virtual ColliderShape shape() const = 0;

    // A trigger reports who is inside it and stops nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material);
    // The shape's centre in the object's local space.
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& center);

    // The Rigidbody this collider moves with, or null for a static collider (or one not in a running
    // physics module).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape as it is now placed.
    Bounds bounds() const;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Shape dimensions changed: the module rebuilds the shape before the next step or query.
    void ShapeChanged();
    // Checks the shape's own fields; the base checks the common ones and the transform.
    virtual bool ValidateShape(std::string& error) const = 0;

private:
    friend class detail::PhysicsWorld;
    bool isTrigger_ = false;
    PhysicMaterial material_;
    Vector3 center_{0.0f};
    detail::ColliderState* state_ = nullptr;
    int ignoreCount_ = 0;  // pairs this collider is in with Physics::IgnoreCollision
};

class BoxCollider final : public Collider {
    CS_TYPE(BoxCollider)
public:
    ColliderShape shape() const override { return ColliderShape::Box; }
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& size);

protected:
    bool ValidateShape(std::string& error) const override;

private:
    Vector3 size_{1.0f};
};

class SphereCollider final : public Collider {
    CS_TYPE(SphereCollider)
public:
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    bool ValidateShape(std::string& error) const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
    CS_TYPE(CapsuleCollider)
public:
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // Total height, caps included; a height below twice the radius makes a sphere.
    float height() const { return height_; }
    void SetHeight(float height);
    // The capsule's axis in local space: 0 X, 1 Y, 2 Z.
    int direction() const { return direction_; }
    void SetDirection(int direction);

protected:
    bool ValidateShape(std::string& error) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A static triangle mesh (level geometry). It does not take part in a dynamic body's motion: under
// a Rigidbody it follows the object but pushes nothing as it moves.
class MeshCollider final : public Collider {
    CS_TYPE(MeshCollider)
public:
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }  // three vertex indices each
    void SetVertices(const std::vector<Vector3>& vertices);
    void SetTriangles(const std::vector<int>& triangles);
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

protected:
    bool ValidateShape(std::string& error) const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};

struct ContactPoint {
    Vector3 point{0.0f};      // on the other collider's surface
    Vector3 normal{0.0f};     // the other surface's normal, pointing toward this collider
    float separation = 0.0f;  // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive, seen from the receiving side: the fields describe the
// other collider. Pointers are valid during the call only; keep Ref<> handles to remember them.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    Rigidbody* rigidbody = nullptr;      // its rigidbody, null when it is static
    GameObject* gameObject = nullptr;    // the other collider's object
    Transform* transform = nullptr;      // and its transform
    std::vector<ContactPoint> contacts;  // empty on exit
    // This side's velocity minus the other's, as they met (Enter) or now (Stay, Exit).
    Vector3 relativeVelocity{0.0f};
    Vector3 impulse{0.0f};  // total impulse the solver applied at the contacts in the last step
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace engine
