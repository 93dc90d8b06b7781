// Spatial mixing: how a source's settings and place turn into the gain, pitch and direction the
// device mixes with. Distance roll-off, spatial blend and Doppler are ours rather than OpenAL's, so
// a flat sound, a positioned one and anything between follow one formula.
#pragma once

#include "engine/math/math.h"

namespace engine::detail {

struct ListenerPose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f};
};

struct SourcePose {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    float volume = 1.0f;  // the source's volume times a one-shot's scale
    bool mute = false;
    float pitch = 1.0f;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float dopplerLevel = 1.0f;
};

struct VoiceMix {
    float gain = 1.0f;
    float pitch = 1.0f;
    // In the device's listener space (right-handed, looking down -Z). Its length and `radius` set
    // how focused the panning is: a zero vector with a radius is heard flat, from everywhere.
    Vector3 direction{0.0f};
    float radius = 1.0f;
};

// 1 up to minDistance, 0 from maxDistance on, linear between.
float LinearRollOff(float distance, float minDistance, float maxDistance);
VoiceMix Spatialize(const SourcePose& source, const ListenerPose& listener);

}  // namespace engine::detail
