// Math: vectors, quaternions, angles and the small helpers game code leans on, on GLM.
//
// World axes: +Y up, +Z forward, +X right. Euler angles are degrees applied Z, then X, then Y (roll,
// pitch, yaw), and come back in [0, 360). Positive yaw turns +Z toward +X.
//
//   Quaternion look = Math::Euler(pitch, yaw, 0.0f);
//   Vector3 ahead = look * Vector3(0, 0, 1);
//   float turn = Math::DeltaAngle(currentYaw, targetYaw);
//   pos = Math::SmoothDamp(pos, target, velocity, 0.2f, Time::deltaTime());
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace Math {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// The shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}
// Critically damped spring toward `target`; keeps `velocity` between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = INFINITY);

inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline Vector3 Normalized(const Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0.0f);
}
inline Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0.0f ? v / len * maxLength : v;
}
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    const float sq = glm::dot(normal, normal);
    return sq < Epsilon ? v : v - normal * (glm::dot(v, normal) / sq);
}
// The unsigned angle between two vectors in degrees.
float Angle(const Vector3& from, const Vector3& to);
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = INFINITY);

Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
Vector3 ToEuler(const Quaternion& q);  // degrees, each in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The rotation whose forward (+Z) is `forward` and whose up is as close to `up` as it can be.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);

Color Lerp(const Color& a, const Color& b, float t);

}  // namespace Math

// Easing curves for tweens and UI motion: f(0) = 0, f(1) = 1 (back and elastic overshoot between).
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
float Evaluate(Ease ease, float t);

}  // namespace engine
