// Fence and foliage rustle (see rustle.h).
#include "game/world/rustle.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/common/layers.h"
#include "game/player/footsteps.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/world/world_links.h"

namespace game {

namespace {
// Plays a random rustling clip when a player or NPC body enters a trigger volume. Both volume
// types filter the visitor through Rustles and choose with RandomClip, and stay silent when there
// is no clip. The fence needs no setup and plays from its own list at its position. The foliage
// depends on its Start, which finds the player's Footsteps, the owner of its clips and volume, and
// creates the audio source that OnTriggerEnter uses.
constexpr float kFenceMinDist = 1.0f;
constexpr float kFenceMaxDist = 500.0f;

// The result points into the caller's list, so it must be used before that list changes. Indexing
// relies on Range leaving out its upper bound: three clips give 0, 1 or 2.
const engine::AssetPath* RandomClip(const std::vector<engine::AssetPath>& clips) {
    if (clips.empty()) return nullptr;
    return &clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}
}  // namespace

bool Rustles(const engine::Collider* other) {
    const int layer = other->gameObject()->layer();
    return layer == Layers::kPlayer || layer == Layers::kNpcPart;
}

CS_DEFINE_TYPE(FenceRustle, engine::Behaviour)
void FenceRustle::Reflect(engine::TypeBuilder<FenceRustle>& t) {
    t.Field("fenceRustles", &FenceRustle::fenceRustles)
        .Field("rustleVol", &FenceRustle::rustleVol)
        .Range(0.0, 1.0);
}

void FenceRustle::OnTriggerEnter(engine::Collider* other) {
    if (!Rustles(other)) return;
    if (const engine::AssetPath* clip = RandomClip(fenceRustles))
        PlayAudioAtPos::PlayClipAt(*clip, transform()->position(), rustleVol, 1.0f, 1.0f, kFenceMinDist,
                                   kFenceMaxDist);
}

CS_DEFINE_TYPE(FoliageRustle, engine::Behaviour)
void FoliageRustle::Reflect(engine::TypeBuilder<FoliageRustle>& t) {
    t.Field("rustleFx", &FoliageRustle::rustleFx);
}

void FoliageRustle::Start() {
    const PlayerLinks links = FindPlayer();
    if (links.player) footsteps_ = links.player->GetComponent<Footsteps>();
    auto* fx = gameObject()->AddComponent<engine::AudioSource>();
    fx->playOnAwake = false;
    fx->spatialBlend = 1.0f;
    // The volume is copied once, so a later change to the footsteps' value does not reach this
    // source.
    fx->volume = footsteps_ ? footsteps_->foliageRustleVol : 1.0f;
    fx->pitch = 1.0f;
    fx->dopplerLevel = 0.0f;
    fx->maxDistance = kHearingDistance;
    // The new source replaces whatever the field was loaded with.
    rustleFx = fx;
}

void FoliageRustle::OnTriggerEnter(engine::Collider* other) {
    if (!Rustles(other) || !footsteps_) return;
    engine::AudioSource* fx = rustleFx.Get();
    if (const engine::AssetPath* clip = RandomClip(footsteps_->foliageRustles); clip && fx)
        fx->PlayOneShot(*clip);
}

}  // namespace game
