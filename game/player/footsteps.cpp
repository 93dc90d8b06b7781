// Footsteps: step sounds by posture and surface (see footsteps.h).
#include "game/player/footsteps.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/player/fps_rigid_body_walker.h"

namespace game {

namespace {
// Steps right after a landing would double the landing sound.
constexpr float kQuietAfterLanding = 0.3f;
}  // namespace

using F = Footsteps;

// Terrain surfaces first, in the order their indices are tried; wood and metal are only tags.
const Footsteps::Surface Footsteps::kSurfaces[] = {
    {"Dirt",
     &F::dirtSteps,
     &F::dirtStepVol,
     {&F::dirtTerrainIndex1, &F::dirtTerrainIndex2, &F::dirtTerrainIndex3}},
    {"Stone",
     &F::stoneSteps,
     &F::stoneStepVol,
     {&F::stoneTerrainIndex1, &F::stoneTerrainIndex2, &F::stoneTerrainIndex3}},
    {"Grass",
     &F::grassSteps,
     &F::grassStepVol,
     {&F::grassTerrainIndex1, &F::grassTerrainIndex2, &F::grassTerrainIndex3}},
    {"Gravel",
     &F::gravelSteps,
     &F::gravelStepVol,
     {&F::gravelTerrainIndex1, &F::gravelTerrainIndex2, &F::gravelTerrainIndex3}},
    {"Sand",
     &F::sandSteps,
     &F::sandStepVol,
     {&F::sandTerrainIndex1, &F::sandTerrainIndex2, &F::sandTerrainIndex3}},
    {"Wood", &F::woodSteps, &F::woodStepVol, {nullptr, nullptr, nullptr}},
    {"Metal", &F::metalSteps, &F::metalStepVol, {nullptr, nullptr, nullptr}},
};

// Each step passes through three stages: FootstepSfx chooses a clip list and volume from the
// walker's state and the surface, Play draws one clip from the list, and PlayClip remembers it,
// plays it and counts it. kSurfaces ties each surface name to its members, so the tag lookup and
// the terrain lookup share one table. Start has to run first, because it finds the walker and
// creates the audio source.
CS_DEFINE_TYPE(Footsteps, engine::Behaviour)
void Footsteps::Reflect(engine::TypeBuilder<Footsteps>& t) {
    t.Field("materialType", &F::materialType)
        .Field("onTerrain", &F::onTerrain)
        .Field("terrainIndex", &F::terrainIndex)
        .Field("dirtTerrainIndex1", &F::dirtTerrainIndex1)
        .Field("dirtTerrainIndex2", &F::dirtTerrainIndex2)
        .Field("dirtTerrainIndex3", &F::dirtTerrainIndex3)
        .Field("stoneTerrainIndex1", &F::stoneTerrainIndex1)
        .Field("stoneTerrainIndex2", &F::stoneTerrainIndex2)
        .Field("stoneTerrainIndex3", &F::stoneTerrainIndex3)
        .Field("grassTerrainIndex1", &F::grassTerrainIndex1)
        .Field("grassTerrainIndex2", &F::grassTerrainIndex2)
        .Field("grassTerrainIndex3", &F::grassTerrainIndex3)
        .Field("gravelTerrainIndex1", &F::gravelTerrainIndex1)
        .Field("gravelTerrainIndex2", &F::gravelTerrainIndex2)
        .Field("gravelTerrainIndex3", &F::gravelTerrainIndex3)
        .Field("sandTerrainIndex1", &F::sandTerrainIndex1)
        .Field("sandTerrainIndex2", &F::sandTerrainIndex2)
        .Field("sandTerrainIndex3", &F::sandTerrainIndex3)
        .Field("dirtStepVol", &F::dirtStepVol)
        .Field("dirtSteps", &F::dirtSteps)
        .Field("stoneStepVol", &F::stoneStepVol)
        .Field("stoneSteps", &F::stoneSteps)
        .Field("grassStepVol", &F::grassStepVol)
        .Field("grassSteps", &F::grassSteps)
        .Field("gravelStepVol", &F::gravelStepVol)
        .Field("gravelSteps", &F::gravelSteps)
        .Field("sandStepVol", &F::sandStepVol)
        .Field("sandSteps", &F::sandSteps)
        .Field("defaultStepVol", &F::defaultStepVol)
        .Field("defaultSteps", &F::defaultSteps)
        .Field("woodStepVol", &F::woodStepVol)
        .Field("woodSteps", &F::woodSteps)
        .Field("metalStepVol", &F::metalStepVol)
        .Field("metalSteps", &F::metalSteps)
        .Field("waterSoundVol", &F::waterSoundVol)
        .Field("waterSounds", &F::waterSounds)
        .Field("climbSoundVol", &F::climbSoundVol)
        .Field("climbSounds", &F::climbSounds)
        .Field("proneStepVol", &F::proneStepVol)
        .Field("proneSteps", &F::proneSteps)
        .Field("dirtLand", &F::dirtLand)
        .Field("metalLand", &F::metalLand)
        .Field("woodLand", &F::woodLand)
        .Field("waterLand", &F::waterLand)
        .Field("stoneLand", &F::stoneLand)
        .Field("foliageRustleVol", &F::foliageRustleVol)
        .Field("foliageRustles", &F::foliageRustles)
        .Method("FootstepSfx", &F::FootstepSfx);
}

void Footsteps::Start() {
    // Without a walker FootstepSfx returns at once, so the missing link costs the sounds and
    // nothing else.
    walker_ = GetComponent<FPSRigidBodyWalker>();
    // The player's own steps: heard flat, never positioned, and only when asked for.
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    source->spatialBlend = 0.0f;
    source->playOnAwake = false;
    aSource = source;
    if (!walker_)
        engine::Log::Warning("Footsteps on \"", gameObject()->Path(),
                             "\" has no FPSRigidBodyWalker; no steps sound");
}

int Footsteps::DominantTexture(const std::vector<float>& weights) {
    int best = 0;
    // Entry 0 is the starting best, so the loop begins at 1 and does not run for an empty list.
    // Weights of 0.2, 0.5 and 0.5 give 1, because an equal weight does not replace the earlier
    // one.
    for (size_t i = 1; i < weights.size(); ++i)
        if (weights[i] > weights[static_cast<size_t>(best)]) best = static_cast<int>(i);
    return best;
}

std::string Footsteps::TerrainSurface(int index) const {
    // The first match wins. With the default indices the first slot of all five terrain surfaces
    // is 0, so index 0 gives "Dirt". Pass a real texture index: -1 would match an unused slot.
    // Wood and metal have null slots, which are skipped.
    for (const Surface& s : kSurfaces)
        for (int F::*slot : s.terrainIndices)
            if (slot && this->*slot == index) return s.name;
    return "";
}

void Footsteps::PlayClip(const engine::AssetPath& clip, float volume) {
    // The choice is stored before the empty check, so an empty clip also replaces the remembered
    // one. `clip` can be footStepClip_ itself, as in the terrain branch, which makes this a
    // self-assignment.
    footStepClip_ = clip;
    volumeAmt_ = volume;
    if (clip.empty()) return;
    if (engine::AudioSource* source = aSource.Get()) source->PlayOneShot(clip, volume);
    // Counts clips chosen, even when there is no audio source to play them.
    ++stepsPlayed_;
}

void Footsteps::Play(const std::vector<engine::AssetPath>& clips, float volume) {
    if (clips.empty()) return;
    // The size is passed as the upper bound, so the index stays in the list only because Range
    // leaves that bound out. The empty list has to be turned away first.
    PlayClip(clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))], volume);
}

void Footsteps::FootstepSfx() {
    const FPSRigidBodyWalker* walker = walker_.Get();
    if (!walker) return;
    // The order of these checks is the priority: prone beats climbing, and climbing beats water.
    // All three come before the ground check, so they sound while the player is not grounded.
    if (walker->posture.prone) return Play(proneSteps, proneStepVol);
    if (walker->surroundings.climbing) return Play(climbSounds, climbSoundVol);
    // Holding the breath halves the volume, so 1.0 plays at 0.5.
    if (walker->surroundings.inWater)
        return Play(waterSounds, walker->surroundings.holdingBreath ? waterSoundVol * 0.5f : waterSoundVol);
    // After a landing at 10.0 s, a step at 10.2 s is silent and one at 10.4 s sounds.
    if (!walker->ground.grounded ||
        engine::Time::time() - walker->airborne.landStartTime <= kQuietAfterLanding)
        return;

    // The repeated clip may come from another branch, such as climbing. Before the first step it
    // is empty and PlayClip plays nothing.
    if (onTerrain) {
        // The engine has no terrains yet, so no level has an active one: the last step repeats.
        // With a terrain, terrainIndex = DominantTexture(its alpha-map weights under the player) and
        // surface = TerrainSurface(terrainIndex).
        return PlayClip(footStepClip_, volumeAmt_);
    }
    // A matching tag ends the search even when its clip list is empty: that surface is then silent
    // and does not fall back to the default clips.
    for (const Surface& s : kSurfaces)
        if (materialType == s.name) return Play(this->*s.steps, this->*s.volume);
    // Reached by an empty tag or one that is not in the table.
    Play(defaultSteps, defaultStepVol);
}

}  // namespace game
