// Colliders: fields, their checks, bounds, and registration with the running physics module.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/physics_world.h"
#include "engine/physics/physics_codecs.h"
#include "engine/physics/physics_module.h"

namespace engine {

namespace {

// One NaN or infinite component is enough to fail the whole vector.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Text(const Vector3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

// Always returns false, so a check can set its message and leave in one statement.
template <class... Args>
bool Fail(std::string& error, const Args&... args) {
    error = Log::Concat(args...);
    return false;
}

// Null when no physics module runs. Callers that have already seen a non-null state_ use the
// result without testing it, so state_ must be set only while a module is running.
detail::PhysicsWorld* Running() {
    PhysicsModule* m = PhysicsModule::Current();
    return m ? &m->world() : nullptr;
}

}  // namespace

// The higher of the two modes in enumerator order wins, so the order of the enum is part of the
// rule and swapping the two colliders changes nothing. For 0.2 and 0.6, Average gives 0.4, Minimum
// 0.2, Multiply 0.12 and Maximum 0.6.
float CombineMaterialValue(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Average:
            return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    // Reached only by a mode value that is none of the four above; it is treated as Average.
    return 0.5f * (a + b);
}

bool Bounds::Contains(const Vector3& p) const {
    // The distance from the centre is compared per axis, so one test covers both opposite faces.
    // Points exactly on a face count as inside.
    const Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// ---------------------------------------------------------------------------------------------
// Collider

CS_DEFINE_TYPE(Collider, Behaviour)

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter).Range(-kMaxShapeSize, kMaxShapeSize)
        .Property("material", &Collider::material, &Collider::SetMaterial);
}

Collider::~Collider() {
    // The module may be gone before the collider is, and then there is nothing to deregister from.
    if (detail::PhysicsWorld* w = Running()) {
        // Normally gone already (OnDisable); the shape type is no longer there to ask, so no events.
        if (state_) w->RemoveCollider(this, false);
        // Tested apart from state_: a collider that was disabled earlier has no state left but can
        // still have a count here.
        if (ignoreCount_ > 0) w->ForgetCollider(this);
    }
}

void Collider::OnEnable() {
    if (detail::PhysicsWorld* w = Running()) w->AddCollider(this);
}

void Collider::OnDisable() {
    // Without state_ the physics world does not hold this collider, for example because no module
    // ran when it was enabled.
    if (state_) Running()->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    // Only the role is reported, not the shape, because the geometry is the same for a trigger.
    if (state_) Running()->ColliderChanged(this, detail::kChangeRole);
}

void Collider::SetMaterial(const PhysicMaterial& material) {
    // Read at each new contact, so nothing needs rebuilding.
    material_ = material;
}

void Collider::SetCenter(const Vector3& center) {
    if (center_ == center) return;
    center_ = center;
    ShapeChanged();
}

// The shape setters all end here. They must store the new value first, because the world is told
// at once; while state_ is null, only the field changes.
void Collider::ShapeChanged() {
    if (state_) Running()->ColliderChanged(this, detail::kChangeShape);
}

Rigidbody* Collider::attachedRigidbody() const {
    detail::PhysicsWorld* w = Running();
    return w ? w->AttachedRigidbody(this) : nullptr;
}

bool Collider::Validate(std::string& error) const {
    // The checks run in the order centre, material, transform, shape, and the first failure
    // supplies the only message.
    if (!Finite(center_)) return Fail(error, "\"center\" must be finite numbers, got ", Text(center_));
    const PhysicMaterial& m = material_;
    // The comparisons are negated so that NaN fails: NaN >= 0 is false. Infinity passes them,
    // which is why isfinite is tested as well.
    if (!(m.dynamicFriction >= 0.0f) || !(m.staticFriction >= 0.0f) || !std::isfinite(m.dynamicFriction) ||
        !std::isfinite(m.staticFriction))
        return Fail(error, "\"material\": frictions must be 0 or more, got ", m.dynamicFriction, " and ",
                    m.staticFriction);
    // Having both an upper and a lower limit already shuts out infinity and NaN, so no isfinite is
    // needed.
    if (!(m.bounciness >= 0.0f && m.bounciness <= 1.0f))
        return Fail(error, "\"material\": bounciness must be within 0..1, got ", m.bounciness);
    if (const GameObject* o = gameObject()) {
        const Transform* t = o->transform();
        const Quaternion q = t->localRotation();
        if (!Finite(t->localPosition()) || !Finite(t->localScale()) ||
            !(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)))
            return Fail(error, "the object's transform is not finite (position ", Text(t->localPosition()),
                        ", scale ", Text(t->localScale()), ")");
    }
    return ValidateShape(error);
}

// Worked out on each call from the transform and the fields, not read from the physics world, so
// it also answers for a disabled collider. The result is a centre and half sizes along the world
// axes.
Bounds Collider::bounds() const {
    const Transform* t = transform();
    const Matrix4& m = t->localToWorldMatrix();
    const Vector3 c = Vector3(m * Vector4(center_, 1.0f));
    const Vector3 scale = glm::abs(t->lossyScale());
    // The world extent of a local box: each world axis sums the box's half sizes along the matrix rows.
    auto boxExtents = [&m](const Vector3& half) {
        Vector3 e(0.0f);
        // Matrices are stored by column, so m[k][axis] is how far local axis k reaches along the
        // world axis. Absolute values stop opposite signs from cancelling. A box with half sizes
        // (1, 1, 1) turned 45 degrees about Y gets about 1.41 on X and Z and 1 on Y.
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 3; ++k) e[axis] += std::fabs(m[k][axis]) * half[k];
        return e;
    };
    switch (shape()) {
        case ColliderShape::Box:
            return {c, boxExtents(glm::abs(static_cast<const BoxCollider*>(this)->size()) * 0.5f)};
        case ColliderShape::Sphere: {
            // AddCollider in the navigation geometry source sizes spheres and capsules by the same
            // rules; change both together, or the baked level will no longer match these bounds.
            const float r =
                static_cast<const SphereCollider*>(this)->radius() * std::max({scale.x, scale.y, scale.z});
            return {c, Vector3(r)};
        }
        case ColliderShape::Capsule: {
            const auto* cap = static_cast<const CapsuleCollider*>(this);
            const int axis = std::clamp(cap->direction(), 0, 2);
            // The radius follows the larger scale of the two axes across the capsule: for
            // direction 1 (Y) these are Z and X.
            const float r = cap->radius() * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            // With height 2, radius 0.5 and a uniform scale of 2, r is 1 and half is 2 - 1 = 1.
            const float half = std::max(cap->height() * scale[axis] * 0.5f - r, 0.0f);
            // Column `axis` of the matrix is the capsule's direction in the world. It is
            // normalized because `half` already includes the scale.
            const Vector3 dir = Math::Normalized(Vector3(m[axis])) * half;
            // The box around the centre segment grows by the radius on every axis: upright with
            // half 1 and r 1, the extents are (1, 2, 1).
            return {c, glm::abs(dir) + Vector3(r)};
        }
        case ColliderShape::Mesh: {
            const auto& vertices = static_cast<const MeshCollider*>(this)->vertices();
            // Without this, lo and hi would keep their infinite starting values and the result
            // would be meaningless.
            if (vertices.empty()) return {c, Vector3(0.0f)};
            // Starting inverted lets the first vertex set both corners.
            Vector3 lo(INFINITY), hi(-INFINITY);
            // The centre offsets the whole mesh.
            for (const Vector3& v : vertices) {
                const Vector3 w = Vector3(m * Vector4(v + center_, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            // The middle of the transformed vertices, which need not be c: the mesh may lie off
            // its own origin.
            return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
        }
    }
    return {c, Vector3(0.0f)};
}

// ---------------------------------------------------------------------------------------------
// Shapes

CS_DEFINE_TYPE(BoxCollider, Collider)

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Property("size", &BoxCollider::size, &BoxCollider::SetSize).Range(-kMaxShapeSize, kMaxShapeSize);
}

void BoxCollider::SetSize(const Vector3& size) {
    if (size_ == size) return;
    size_ = size;
    ShapeChanged();
}

bool BoxCollider::ValidateShape(std::string& error) const {
    if (!Finite(size_) || !(size_.x > 0.0f && size_.y > 0.0f && size_.z > 0.0f))
        return Fail(error, "\"size\" must be above 0 on every axis, got ", Text(size_));
    return true;
}

CS_DEFINE_TYPE(SphereCollider, Collider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius).Range(-kMaxShapeSize, kMaxShapeSize);
}

void SphereCollider::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ShapeChanged();
}

bool SphereCollider::ValidateShape(std::string& error) const {
    // The negated comparison catches NaN along with zero and negative values; infinity needs the
    // second test.
    if (!(radius_ > 0.0f) || !std::isfinite(radius_))
        return Fail(error, "\"radius\" must be above 0, got ", radius_);
    return true;
}

CS_DEFINE_TYPE(CapsuleCollider, Collider)

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Range(-kMaxShapeSize, kMaxShapeSize)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight).Range(-kMaxShapeSize, kMaxShapeSize)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height_ == height) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    ShapeChanged();
}

// Height is not compared with radius: a capsule shorter than two radii is valid, and bounds()
// treats it as a sphere.
bool CapsuleCollider::ValidateShape(std::string& error) const {
    if (!(radius_ > 0.0f) || !std::isfinite(radius_))
        return Fail(error, "\"radius\" must be above 0, got ", radius_);
    if (!(height_ > 0.0f) || !std::isfinite(height_))
        return Fail(error, "\"height\" must be above 0, got ", height_);
    // SetDirection stores any number, so this is where a wrong one is reported; bounds() clamps
    // for itself and would take 5 as Z.
    if (direction_ < 0 || direction_ > 2)
        return Fail(error, "\"direction\" must be 0 (X), 1 (Y) or 2 (Z), got ", direction_);
    return true;
}

CS_DEFINE_TYPE(MeshCollider, Collider)

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Property("vertices", &MeshCollider::vertices, &MeshCollider::SetVertices)
        .Property("triangles", &MeshCollider::triangles, &MeshCollider::SetTriangles);
}

// There is no test for equal content here, unlike in the box, sphere and capsule setters, so
// setting the same list again still reports a change.
void MeshCollider::SetVertices(const std::vector<Vector3>& vertices) {
    vertices_ = vertices;
    ShapeChanged();
}

void MeshCollider::SetTriangles(const std::vector<int>& triangles) {
    triangles_ = triangles;
    ShapeChanged();
}

// Both lists are in place before the single ShapeChanged. Calling the two setters in turn would
// report a state in between, where old indices may point past the new vertices. The arguments are
// taken by value and moved, so a caller can hand over large lists without a copy.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

bool MeshCollider::ValidateShape(std::string& error) const {
    if (vertices_.empty()) return Fail(error, "\"vertices\" must not be empty");
    for (size_t i = 0; i < vertices_.size(); ++i)
        if (!Finite(vertices_[i]))
            return Fail(error, "\"vertices\" entry ", i, " is not finite: ", Text(vertices_[i]));
    // Empty is tested separately because 0 % 3 is 0 and would pass.
    if (triangles_.empty() || triangles_.size() % 3 != 0)
        return Fail(error, "\"triangles\" must hold three vertex indices per triangle, got ",
                    triangles_.size(), " indices");
    // Kept as a signed int so that negative indices compare correctly. With 4 vertices, the valid
    // indices are 0 to 3.
    const int count = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < triangles_.size(); ++i)
        if (triangles_[i] < 0 || triangles_[i] >= count)
            return Fail(error, "\"triangles\" entry ", i, " is ", triangles_[i], ", outside the ", count,
                        " vertices");
    return true;
}

}  // namespace engine
