// Transform: the local pose, the cached world matrix and the hierarchy.
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

// Stores each pose relative to the parent and derives world values on demand. Setters funnel into
// the local ones, which call MarkDirty to flag the whole subtree; the next matrix read rebuilds
// what it needs, parents first. World setters convert through the parent's pose before storing.
// SetParent relinks the tree, can restore the world pose under the new parent, and reports the
// change to the World.
CS_DEFINE_TYPE(Transform, Component)

void Transform::Reflect(TypeBuilder<Transform>& t) {
    t.Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Range(-kMaxTransformScale, kMaxTransformScale);
}

// Also descends into children that are already dirty, since their version must still change.
void Transform::MarkDirty() {
    // Every descendant's world pose changed with this one: each gets a new version, so a reader
    // that compares versions never misses a move. Recursion, not a heap stack: this runs on every set.
    ++globalVersion_;
    ++version_;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

// A clean flag means world_ is current without looking upwards, because a change in an ancestor
// dirties everything below it.
const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        // The recursion brings each dirty ancestor up to date first. Local scale applies first,
        // then rotation, then translation, then the parent's matrix.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

// Inverted anew on each call; only the forward matrix is cached.
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::localEulerAngles() const { return Math::ToEuler(localRotation_); }

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalised here so that rounding from repeated rotations does not build up into a scale.
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    // Column 3 of the matrix holds the translation.
    return Vector3(localToWorldMatrix()[3]);
}

// Multiplies quaternions up the chain instead of reading the matrix, whose axes also carry scale.
Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    return glm::normalize(parent_->rotation() * localRotation_);
}

Vector3 Transform::eulerAngles() const { return Math::ToEuler(rotation()); }

// Measures the matrix's axis columns. Lengths have no sign, so a root scaled (-2, 1, 1) reads as
// (2, 1, 1).
Vector3 Transform::lossyScale() const {
    const Matrix4& m = localToWorldMatrix();
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

void Transform::SetPosition(const Vector3& p) {
    if (!parent_) SetLocalPosition(p);
    else SetLocalPosition(Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)));
}

void Transform::SetRotation(const Quaternion& q) {
    if (!parent_) SetLocalRotation(q);
    else SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

// A local delta is turned by the rotation but not scaled: under a scale of 2, moving by 1 still
// covers one world unit.
void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

// Order decides the axes: q on the left turns about the world's, q on the right about the
// transform's own.
void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    const Quaternion q = Math::Euler(eulerDegrees);
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRotation_ * q);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Math::AngleAxis(degrees, axis);
    // Rotates the offset from the pivot: at (3, 0, 0), turning 180 degrees about the y axis
    // through (1, 0, 0), the offset (2, 0, 0) becomes (-2, 0, 0) and the position (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 dir = target - position();
    // A target within about 0.00001 units gives no usable direction, so the rotation stays as it
    // is.
    if (Math::SqrMagnitude(dir) < 1e-10f) return;
    SetRotation(Math::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting to itself is refused too. A cycle would
    // make the walks up and down the tree endless.
    for (Transform* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("SetParent: \"", gameObject()->Path(), "\" cannot become a child of its own descendant");
            return;
        }
    }
    const bool wasRoot = parent_ == nullptr;
    // The world pose must be read before the links change, as it is derived through the old
    // parent.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // parent_ is already the new one here, so the world setters convert into its space.
        // Without worldPositionStays the local values are kept and the object may move in the
        // world.
        SetPosition(wp);
        SetRotation(wr);
        if (parent_) {
            const Vector3 ps = parent_->lossyScale();
            // Divides per axis: a world scale of 6 under a parent scale of 2 gives a local 3. An
            // axis where the parent's scale is 0 takes the world value, avoiding a division by
            // zero.
            localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                  ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localScale_ = ws;
        }
    }
    // Needed even after the setters above: localScale_ was written directly, and without
    // worldPositionStays nothing else has flagged the subtree.
    MarkDirty();
    if (World* w = World::CurrentOrNull()) w->OnReparented(gameObject(), wasRoot);
}

// Descends one level per path part, taking the first child with that name. An empty path returns
// this transform; a part with no match returns null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_) {
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
        // The last part needs its own case: npos + 1 wraps to 0, which would bring the whole path
        // back.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// Starts at this transform, so it counts as a child of itself; a null other gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& ch = parent_->children_;
    return static_cast<int>(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

// The index counts positions after this child is taken out: with A, B, C, moving A to 2 gives B,
// C, A. Out-of-range values clamp to the ends. Nothing is marked dirty, as sibling order does not
// affect poses.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& ch = parent_->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    index = std::clamp(index, 0, static_cast<int>(ch.size()));
    ch.insert(ch.begin() + index, this);
}

}  // namespace engine
