// Conversions between the engine's GLM math and Bullet's, for the physics module's insides only.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <cmath>

#include "engine/math/math.h"

namespace engine::detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 ToGlm(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
// Bullet's quaternion constructor takes w last.
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// Vector's counterpart for rotations, but this constructor takes w first, so the arguments can't
// simply follow Bullet's x, y, z, w order. A mix-up would still compile and give a different
// rotation.
inline Quaternion ToGlm(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
// The result holds rotation and position only; scale has to go into the shapes and anchors
// instead.
inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(ToBt(q), ToBt(p));
}

inline bool IsFinite(float v) {
    return std::isfinite(v);
}
inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool IsFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// Checks the origin and all three basis rows, so a single NaN or infinity among the twelve numbers
// rejects the pose.
inline bool IsFinite(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    return IsFinite(t.getOrigin()) && IsFinite(b[0]) && IsFinite(b[1]) && IsFinite(b[2]);
}

}  // namespace engine::detail
