// Bullet shapes for colliders. Primitive shapes are resized in place when a collider's size or the
// transform's scale changes, so a body keeps its contacts (and the walker's crouch costs no
// allocation); a triangle mesh is rebuilt.
#pragma once

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace engine::detail {

// A capsule whose axis, radius and half height can change in place.
class CapsuleShape final : public btCapsuleShape {
public:
    CapsuleShape(int upAxis, btScalar radius, btScalar halfHeight) { Resize(upAxis, radius, halfHeight); }
    void Resize(int upAxis, btScalar radius, btScalar halfHeight) {
        m_upAxis = upAxis;
        m_implicitShapeDimensions.setValue(radius, radius, radius);
        m_implicitShapeDimensions[upAxis] = halfHeight;
        m_collisionMargin = radius;  // a capsule's whole radius is its margin
    }
};

// The Bullet side of one collider's shape.
struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    // Triangle meshes: the scaled vertices and indices Bullet reads from, and its index view.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    float volume = 0.0f;  // of the scaled shape, for a body's mass distribution
    int meshVertexCount = -1;
    int meshIndexCount = -1;
};

enum class ShapeUpdate {
    Failed,    // the collider's values make no shape; `data.shape` is gone and `error` says why
    Resized,   // the same Bullet shape, new dimensions
    Replaced,  // a new Bullet shape object
};

// Builds or resizes `data` for `collider` at lossy scale `scale`.
ShapeUpdate UpdateShape(const Collider& collider, const Vector3& scale, ShapeData& data, std::string& error);

}  // namespace engine::detail
