// Transform: an object's place in its hierarchy. Local position, rotation and scale; world values and
// direction helpers come from a cached matrix that is rebuilt only when something above changed.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform final : public Component {
public:
    CS_TYPE(Transform)

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const;
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, like re-parenting in an editor.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return children_[i]; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(std::string_view path) const;  // "Child/Grandchild"
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Bumped whenever this transform's world matrix may have changed; physics and render read it.
    uint64_t Version() const { return version_; }
    // Bumped whenever any transform changes: a cheap "did anything move" for physics and render.
    static uint64_t GlobalVersion() { return globalVersion_; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();

    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4 world_{1.0f};
    mutable bool dirty_ = true;
    uint64_t version_ = 0;
    static inline uint64_t globalVersion_ = 0;
};

}  // namespace engine
