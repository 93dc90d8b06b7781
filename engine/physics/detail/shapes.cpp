// Collider shapes on the Bullet side: sizes from the collider's fields and the transform's scale.
#include "engine/physics/detail/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/bullet_math.h"

namespace engine::detail {

namespace {

// Zero scale is a legitimate way to hide an object; keep such shapes tiny instead of degenerate.
constexpr float kMinExtent = 1e-4f;
// Bullet rounds box corners by the margin; it must stay well inside the smallest half extent.
constexpr float kBoxMargin = 0.04f;
// How far a shape may reach from its object, scale included: well beyond any level, well inside
// what the broad phase's float arithmetic handles.
constexpr float kMaxShapeReach = 1.0e5f;

ShapeUpdate UpdateBox(const BoxCollider& box, const Vector3& scale, ShapeData& data) {
    const Vector3 s = glm::abs(box.size() * scale) * 0.5f;
    const btVector3 half(std::max(s.x, kMinExtent), std::max(s.y, kMinExtent), std::max(s.z, kMinExtent));
    const btScalar margin = std::min(kBoxMargin, half[half.minAxis()] * 0.5f);
    data.volume = 8.0f * half.x() * half.y() * half.z();
    auto* shape = data.shape && data.shape->getShapeType() == BOX_SHAPE_PROXYTYPE
                      ? static_cast<btBoxShape*>(data.shape.get())
                      : nullptr;
    if (!shape) {
        data.shape = std::make_unique<btBoxShape>(half);
        data.shape->setMargin(margin);
        return ShapeUpdate::Replaced;
    }
    shape->btConvexInternalShape::setMargin(margin);
    shape->setImplicitShapeDimensions(half - btVector3(margin, margin, margin));
    return ShapeUpdate::Resized;
}

ShapeUpdate UpdateSphere(const SphereCollider& sphere, const Vector3& scale, ShapeData& data) {
    const Vector3 a = glm::abs(scale);
    const float r = std::max(sphere.radius() * std::max({a.x, a.y, a.z}), kMinExtent);
    data.volume = 4.0f / 3.0f * Math::PI * r * r * r;
    if (data.shape && data.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        static_cast<btSphereShape*>(data.shape.get())->setUnscaledRadius(r);
        return ShapeUpdate::Resized;
    }
    data.shape = std::make_unique<btSphereShape>(r);
    return ShapeUpdate::Replaced;
}

ShapeUpdate UpdateCapsule(const CapsuleCollider& capsule, const Vector3& scale, ShapeData& data) {
    const int axis = capsule.direction();
    const Vector3 a = glm::abs(scale);
    const float radial = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    const float r = std::max(capsule.radius() * radial, kMinExtent);
    const float halfHeight = std::max(capsule.height() * a[axis] * 0.5f - r, 0.0f);
    data.volume = Math::PI * r * r * 2.0f * halfHeight + 4.0f / 3.0f * Math::PI * r * r * r;
    if (auto* shape = dynamic_cast<CapsuleShape*>(data.shape.get())) {
        shape->Resize(axis, r, halfHeight);
        return ShapeUpdate::Resized;
    }
    data.shape = std::make_unique<CapsuleShape>(axis, r, halfHeight);
    return ShapeUpdate::Replaced;
}

ShapeUpdate UpdateMesh(const MeshCollider& mesh, const Vector3& scale, ShapeData& data) {
    // Bullet's tree keeps pointers into these arrays: build the new ones before dropping the old shape.
    std::vector<btScalar> vertices;
    vertices.reserve(mesh.vertices().size() * 3);
    for (const Vector3& v : mesh.vertices()) {
        const Vector3 p = v * scale;
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
    }
    std::vector<int> indices = mesh.triangles();
    auto arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices().size()), vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true, true);
    data.shape = std::move(shape);
    data.meshArrays = std::move(arrays);
    data.meshVertices = std::move(vertices);
    data.meshIndices = std::move(indices);
    data.volume = 0.0f;
    return ShapeUpdate::Replaced;
}

// The half size of the collider's shape around its own origin, before the transform's scale.
float LocalReach(const Collider& collider) {
    const float offset = glm::length(collider.center());
    switch (collider.shape()) {
        case ColliderShape::Box:
            return offset + 0.5f * glm::length(static_cast<const BoxCollider&>(collider).size());
        case ColliderShape::Sphere: return offset + static_cast<const SphereCollider&>(collider).radius();
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            return offset + 0.5f * capsule.height() + capsule.radius();
        }
        case ColliderShape::Mesh: {
            float reach = 0.0f;
            for (const Vector3& v : static_cast<const MeshCollider&>(collider).vertices())
                reach = std::max(reach, glm::length(v));
            return offset + reach;
        }
    }
    return offset;
}

}  // namespace

ShapeUpdate UpdateShape(const Collider& collider, const Vector3& scale, ShapeData& data, std::string& error) {
    if (!collider.Validate(error) || !IsFinite(scale)) {
        if (error.empty()) error = "the transform's scale is not finite";
        data.shape.reset();
        data.meshArrays.reset();
        return ShapeUpdate::Failed;
    }
    // Each field is within its bounds, but nested scales multiply: a shape far larger than any level
    // overflows Bullet's broad phase, so it stays out of the simulation instead.
    const float maxScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    if (const float reach = LocalReach(collider) * maxScale; !(reach <= kMaxShapeReach)) {
        error = "with its transform's scale the shape reaches " + std::to_string(reach) +
                " units from its object, more than the " + std::to_string(static_cast<int>(kMaxShapeReach)) +
                " a level can hold";
        data.shape.reset();
        data.meshArrays.reset();
        return ShapeUpdate::Failed;
    }
    switch (collider.shape()) {
        case ColliderShape::Box:
            return UpdateBox(static_cast<const BoxCollider&>(collider), scale, data);
        case ColliderShape::Sphere:
            return UpdateSphere(static_cast<const SphereCollider&>(collider), scale, data);
        case ColliderShape::Capsule:
            return UpdateCapsule(static_cast<const CapsuleCollider&>(collider), scale, data);
        case ColliderShape::Mesh:
            return UpdateMesh(static_cast<const MeshCollider&>(collider), scale, data);
    }
    return ShapeUpdate::Failed;
}

}  // namespace engine::detail
