// PlayAudioAtPos: one-shot sounds at a position in the world (a landing, a jump, a pickup, a body
// falling). Each plays on a temporary sound object from entry 0 of the mission's object pool, whose
// TempAudioTimer switches it off once the clip has had its time; the ring hands it out again later.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace game {

class PlayAudioAtPos {
public:
    // Plays `clip` once at `position` with these settings; the source it plays on. Null when there is
    // no clip (unset or not in the content) or no pool to take a sound object from; no sound object is
    // taken then.
    static engine::AudioSource* PlayClipAt(const engine::AssetPath& clip, const engine::Vector3& position,
                                           float volume, float blend, float pitch, float minDist,
                                           float maxDist);
};

}  // namespace game
