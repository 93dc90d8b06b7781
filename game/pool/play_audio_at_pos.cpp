// PlayAudioAtPos: one-shot sounds at a position (see play_audio_at_pos.h).
#include "game/pool/play_audio_at_pos.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/temp_audio_timer.h"

namespace game {

namespace {
// Entry of the object pool that holds the temporary sound objects.
constexpr int kSoundEntry = 0;
}  // namespace

engine::AudioSource* PlayAudioAtPos::PlayClipAt(const engine::AssetPath& clip,
                                                const engine::Vector3& position, float volume, float blend,
                                                float pitch, float minDist, float maxDist) {
    if (clip.empty()) return nullptr;
    // A clip that cannot play takes no sound object (the clip cache has said why, once).
    const auto loaded = engine::AudioClips::Get(clip);
    if (!loaded) return nullptr;
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    if (!pool) {
        engine::Log::Error("PlayAudioAtPos: there is no MirrObjectPool in the scene; \"", clip.path,
                           "\" is not played");
        return nullptr;
    }
    engine::GameObject* obj =
        pool->SpawnPooledObj(kSoundEntry, position, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (!obj) return nullptr;  // the pool has said why
    auto* timer = obj->GetComponent<TempAudioTimer>();
    engine::AudioSource* source = timer ? timer->aSource.Get() : nullptr;
    if (!source) {
        engine::Log::Error("PlayAudioAtPos: the sound object \"", obj->Path(),
                           "\" has no TempAudioTimer with an audio source; \"", clip.path,
                           "\" is not played");
        return nullptr;
    }
    source->clip = clip;
    source->spatialBlend = blend;
    source->minDistance = minDist;
    source->maxDistance = maxDist;
    source->volume = volume;
    source->pitch = pitch;
    source->Play();
    timer->DeactivateAfter(loaded->length());
    return source;
}

}  // namespace game
