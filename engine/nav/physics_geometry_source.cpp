// The static colliders' shapes as triangles.
#include "engine/nav/physics_geometry_source.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

// A root counts as being under itself. With no roots the answer is false, although an empty list
// in the request means no restriction, so Gather tests for that before calling.
bool UnderAny(const GameObject& object, const std::vector<GameObject*>& roots) {
    for (const GameObject* r : roots)
        if (&object == r || object.transform()->IsChildOf(r->transform())) return true;
    return false;
}

// A direction outside 0..2 gives the zero vector, which cannot be normalized; AddCollider clamps
// the direction first.
Vector3 Axis(int direction) {
    return {direction == 0 ? 1.0f : 0.0f, direction == 1 ? 1.0f : 0.0f, direction == 2 ? 1.0f : 0.0f};
}

void AddCollider(const Collider& collider, NavGeometry& out) {
    const Transform& t = *collider.transform();
    const Matrix4& m = t.localToWorldMatrix();
    // Absolute values keep radii and lengths positive on mirrored objects, whose scale has
    // negative parts.
    const Vector3 scale = glm::abs(t.lossyScale());
    const Vector3 center = t.TransformPoint(collider.center());
    switch (collider.shape()) {
        case ColliderShape::Box:
            // The box is handed over in local terms with the whole matrix, while spheres and
            // capsules are worked out in world space here.
            out.AddBox(m, collider.center(), static_cast<const BoxCollider&>(collider).size());
            break;
        case ColliderShape::Sphere:
            // A sphere stays round under uneven scale by taking the largest factor: radius 0.5 at
            // scale (1, 2, 3) becomes 1.5.
            out.AddSphere(center, static_cast<const SphereCollider&>(collider).radius() *
                                      std::max({scale.x, scale.y, scale.z}));
            break;
        case ColliderShape::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(collider);
            const int axis = std::clamp(c.direction(), 0, 2);
            const float radius = c.radius() * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            // The height includes both round caps, so half the straight part is what remains after
            // one radius. Height 2 and radius 0.5 at scale 1 leave 0.5; a height below two radii
            // gives 0, which is a sphere.
            const float half = std::max(c.height() * scale[axis] * 0.5f - radius, 0.0f);
            const Vector3 along = glm::normalize(t.rotation() * Axis(axis)) * half;
            out.AddCapsule(center - along, center + along, radius);
            break;
        }
        case ColliderShape::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            Matrix4 placed = m;
            placed[3] = Vector4(center, 1.0f);  // the collider's centre offsets the mesh, scaled and turned
            out.AddMesh(placed, mesh.vertices(), mesh.triangles());
            break;
        }
    }
}

}  // namespace

void PhysicsNavGeometrySource::Gather(const NavGatherRequest& request, NavGeometry& out) {
    World* world = World::CurrentOrNull();
    if (!world) return;
    std::vector<Component*> found;
    world->FindObjectsOfType(Collider::StaticType(), found, true);
    // A layerMask of -1 turns into all ones here, so it lets every layer through.
    const auto mask = static_cast<uint32_t>(request.layerMask);
    for (Component* c : found) {
        const auto& collider = *static_cast<Collider*>(c);
        const GameObject& object = *collider.gameObject();
        if (!collider.enabled() || collider.isTrigger() || !IsInLoadedLevel(object)) continue;
        // Masking with 31 keeps the shift inside the 32 bits, since a larger shift is undefined in
        // C++. A layer number of 33 would therefore test bit 1.
        if (!(mask & (1u << (static_cast<uint32_t>(object.layer()) & 31u)))) continue;
        if (object.GetComponentInParent<Rigidbody>() || object.GetComponentInParent<NavMeshAgent>()) continue;
        if (!request.roots.empty() && !UnderAny(object, request.roots)) continue;
        AddCollider(collider, out);
    }
}

std::shared_ptr<NavGeometrySource> MakePhysicsNavGeometrySource() {
    return std::make_shared<PhysicsNavGeometrySource>();
}

}  // namespace engine
