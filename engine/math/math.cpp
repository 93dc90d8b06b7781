// Math helpers that are too long to inline, and the easing curves.
#include "engine/math/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace Math {

// Holds stateless helpers for damped motion, angles, rotations and colours, followed by curves
// that reshape a progress value. The only thing carried between calls is the velocity that the
// damping functions read and write through a reference, so a caller must pass the same variable at
// each step of one motion. Public angles are in degrees and become radians only around the
// trigonometric calls. The rotation helpers agree on one Euler order, so ToEuler can undo Euler,
// and RotateTowards relies on the quaternion Angle. Evaluate clamps its progress first, then picks
// a curve, sharing OutBounce among the three bounce cases.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance is what limits the speed. With maxSpeed 10 and smoothTime 0.5, going
    // from 0 to 20 clamps change from -20 to -5 and works towards 5; original keeps the real goal
    // for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step passed the goal from either side, or when current already equals it.
    // Landing exactly on the goal leaves velocity at zero, and the deltaTime test avoids 0 / 0.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = deltaTime > 0.0f ? (out - original) / deltaTime : 0.0f;
    }
    return out;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // The goal is restated relative to current, so the result isn't wrapped: from 350 with a
    // difference of 20 it heads for 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    Vector3 out;
    // Each component is damped alone, so maxSpeed limits each axis and not the length of the
    // vector.
    for (int i = 0; i < 3; ++i) out[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
    return out;
}

float Angle(const Vector3& from, const Vector3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    return std::acos(Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float a = Angle(from, to);
    // The axis only chooses the sign: X to Y is 90 about +Z and -90 about -Z. A zero dot product
    // keeps the angle positive.
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * Deg2Rad, Normalized(axis));
}

Quaternion Euler(const Vector3& d) {
    const Quaternion qx = glm::angleAxis(d.x * Deg2Rad, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(d.y * Deg2Rad, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(d.z * Deg2Rad, Vector3(0, 0, 1));
    // Applied to a vector, this turns about Z first, then X, then Y. ToEuler assumes the same
    // order, so change both together.
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to keep the
    // result below 360.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vector3 ToEuler(const Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; for R = Ry * Rx * Rz the element (1,2) is -sin(x).
    const float m12 = m[2][1];
    const float sx = Clamp(-m12, -1.0f, 1.0f);
    float x, y, z;
    // Near x = ±90 degrees the Y and Z turns share an axis and can't be separated. Beyond about
    // 89.2 degrees x snaps to the pole, z becomes 0 and y takes the whole turn.
    if (std::fabs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? PI / 2 : -PI / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (glm::dot(f, f) < 0.5f) return Quaternion(1, 0, 0, 0);
    Vector3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-8f) r = glm::cross(Vector3(0, 0, 1) == f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
    r = glm::normalize(r);
    // Rebuilt from the other two axes, so the basis is orthogonal even when the given up is not
    // perpendicular to forward.
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = Normalized(from), b = Normalized(to);
    const float d = glm::dot(a, b);
    if (d > 0.999999f) return Quaternion(1, 0, 0, 0);
    // Opposite vectors have a vanishing cross product, so any perpendicular axis serves for the
    // half turn: one built from X, or from Y when a lies along X.
    if (d < -0.999999f) {
        Vector3 axis = glm::cross(Vector3(1, 0, 0), a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vector3(0, 1, 0), a);
        return glm::angleAxis(PI, glm::normalize(axis));
    }
    const Vector3 c = glm::cross(a, b);
    // Normalizing (1 + dot, cross) gives the half-angle quaternion without trigonometry: at 90
    // degrees, w is 1 / sqrt(2), the cosine of 45.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Also avoids dividing by zero. Angle reports 0 below roughly 0.16 degrees, so the last sliver
    // snaps to the goal.
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace Math

namespace {

// Four arcs of one parabola, shifted so that neighbours meet at 1: at t = 2 / 2.75 the second
// gives 0.25 + 0.75.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    using std::pow;
    using std::sin;
    using std::cos;
    using std::sqrt;
    constexpr float pi = Math::PI;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    constexpr float c4 = 2.0f * pi / 3.0f, c5 = 2.0f * pi / 4.5f;
    // Only the input is clamped. The Back and Elastic curves still leave 0..1: InBack at 0.5 is
    // about -0.088.
    t = Math::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * pow(t, 4.0f) : 1 - pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return pow(t, 5.0f);
        case Ease::OutQuint: return 1 - pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * pow(t, 5.0f) : 1 - pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InSine: return 1 - cos(t * pi / 2);
        case Ease::OutSine: return sin(t * pi / 2);
        case Ease::InOutSine: return -(cos(pi * t) - 1) / 2;
        // The power is 2^-10 at t = 0, not 0, so the endpoint is returned exactly.
        case Ease::InExpo: return t == 0 ? 0 : pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? pow(2.0f, 20 * t - 10) / 2 : (2 - pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - sqrt(1 - t * t);
        case Ease::OutCirc: return sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - sqrt(1 - 4 * t * t)) / 2 : (sqrt(1 - pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * pow(t - 1, 3.0f) + c1 * pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -pow(2.0f, 10 * t - 10) * sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return pow(2.0f, -10 * t) * sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? -(pow(2.0f, 20 * t - 10) * sin((20 * t - 11.125f) * c5)) / 2
                            : (pow(2.0f, -20 * t + 10) * sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only when ease matches no case; the clamped progress then acts as Linear.
    return t;
}

}  // namespace engine
