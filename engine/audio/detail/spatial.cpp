// Spatial mixing: see spatial.h.
#include "engine/audio/detail/spatial.h"

namespace engine::detail {

namespace {
constexpr float kSpeedOfSound = 343.3f;
// A Doppler shift beyond an octave either way is a teleport or a glitch, not motion worth hearing.
constexpr float kMaxApproach = kSpeedOfSound * 0.5f;
}  // namespace

float LinearRollOff(float distance, float minDistance, float maxDistance) {
    if (distance <= minDistance) return 1.0f;
    if (distance >= maxDistance) return 0.0f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

VoiceMix Spatialize(const SourcePose& s, const ListenerPose& l) {
    VoiceMix mix;
    const float blend = Math::Clamp01(s.spatialBlend);
    const Vector3 toSource = s.position - l.position;
    const float distance = glm::length(toSource);
    const float rollOff = LinearRollOff(distance, s.minDistance, s.maxDistance);
    mix.gain = s.mute ? 0.0f : std::max(0.0f, s.volume) * ((1.0f - blend) + blend * rollOff);

    // Listener space: +X right, +Y up, +Z ahead; the device looks down -Z instead.
    Vector3 local =
        distance > Math::Epsilon ? glm::conjugate(l.rotation) * (toSource / distance) : Vector3(0, 0, 1);
    local = glm::normalize(local);
    mix.direction = Vector3(local.x, local.y, -local.z) * blend;
    // A source inside its radius spreads around the listener: the flat part of the blend.
    mix.radius = 1.0f - blend;

    float doppler = 1.0f;
    const float level = std::max(0.0f, s.dopplerLevel) * blend;
    if (level > 0.0f && distance > Math::Epsilon) {
        const Vector3 towardListener = -toSource / distance;
        const float listenerAway =
            Math::Clamp(level * glm::dot(l.velocity, towardListener), -kMaxApproach, kMaxApproach);
        const float sourceToward =
            Math::Clamp(level * glm::dot(s.velocity, towardListener), -kMaxApproach, kMaxApproach);
        doppler = (kSpeedOfSound - listenerAway) / (kSpeedOfSound - sourceToward);
    }
    mix.pitch = std::max(0.0f, s.pitch) * doppler;
    return mix;
}

}  // namespace engine::detail
