// Footsteps: the surface under the player and the sounds of stepping and landing on it. The vertical
// bob asks for one step sound per bob cycle (FootstepSfx); prone, climbing and wading have their own
// sounds, and on the ground the surface picks the clips: the tag locomotion writes (`materialType`),
// or on a terrain the texture with the largest weight under the player, matched against each
// surface's three terrain texture indices. Locomotion plays the landing clips.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class AudioSource;
}

namespace game {

class FPSRigidBodyWalker;

class Footsteps : public engine::Behaviour {
    CS_TYPE(Footsteps)
public:
    // The surface tag under the player ("Dirt", "Metal", "Wood", ...), written by locomotion.
    std::string materialType;
    // The player stands on the active terrain, written by locomotion.
    bool onTerrain = false;
    // The terrain texture under the player at the last step.
    int terrainIndex = 0;

    // Terrain texture indices of each surface (-1: unused slot), step volumes and clips (designer).
    int dirtTerrainIndex1 = 0, dirtTerrainIndex2 = -1, dirtTerrainIndex3 = -1;
    int stoneTerrainIndex1 = 0, stoneTerrainIndex2 = -1, stoneTerrainIndex3 = -1;
    int grassTerrainIndex1 = 0, grassTerrainIndex2 = -1, grassTerrainIndex3 = -1;
    int gravelTerrainIndex1 = 0, gravelTerrainIndex2 = -1, gravelTerrainIndex3 = -1;
    int sandTerrainIndex1 = 0, sandTerrainIndex2 = -1, sandTerrainIndex3 = -1;
    float dirtStepVol = 1.0f;
    std::vector<engine::AssetPath> dirtSteps;
    float stoneStepVol = 1.0f;
    std::vector<engine::AssetPath> stoneSteps;
    float grassStepVol = 1.0f;
    std::vector<engine::AssetPath> grassSteps;
    float gravelStepVol = 1.0f;
    std::vector<engine::AssetPath> gravelSteps;
    float sandStepVol = 1.0f;
    std::vector<engine::AssetPath> sandSteps;
    float defaultStepVol = 1.0f;
    std::vector<engine::AssetPath> defaultSteps;
    float woodStepVol = 1.0f;
    std::vector<engine::AssetPath> woodSteps;
    float metalStepVol = 1.0f;
    std::vector<engine::AssetPath> metalSteps;
    float waterSoundVol = 1.0f;
    std::vector<engine::AssetPath> waterSounds;
    float climbSoundVol = 1.0f;
    std::vector<engine::AssetPath> climbSounds;
    float proneStepVol = 1.0f;
    std::vector<engine::AssetPath> proneSteps;

    // Landing sounds by surface (designer), played by locomotion.
    engine::AssetPath dirtLand;
    engine::AssetPath metalLand;
    engine::AssetPath woodLand;
    engine::AssetPath waterLand;
    engine::AssetPath stoneLand;
    float foliageRustleVol = 1.0f;
    std::vector<engine::AssetPath> foliageRustles;

    void Start() override;

    // One footstep sound for the player's current state and surface.
    void FootstepSfx();

    // The terrain texture with the largest weight (the first on equal weights, 0 when there is none).
    static int DominantTexture(const std::vector<float>& weights);
    // The surface a terrain texture index stands for ("Dirt", "Stone", "Grass", "Gravel", "Sand",
    // tried in that order), or "" for the default clips.
    std::string TerrainSurface(int index) const;

    // The last step sound chosen and its volume (empty before the first step).
    const engine::AssetPath& footStepClip() const { return footStepClip_; }
    float volumeAmt() const { return volumeAmt_; }
    // Step sounds played so far.
    int stepsPlayed() const { return stepsPlayed_; }

private:
    struct Surface {
        const char* name;
        std::vector<engine::AssetPath> Footsteps::*steps;
        float Footsteps::*volume;
        int Footsteps::*terrainIndices[3];
    };
    static const Surface kSurfaces[];
    // Plays a random clip of `clips` at `volume`; nothing for an empty list.
    void Play(const std::vector<engine::AssetPath>& clips, float volume);
    void PlayClip(const engine::AssetPath& clip, float volume);

    float volumeAmt_ = 1.0f;
    engine::AssetPath footStepClip_;
    engine::Ref<engine::AudioSource> aSource;
    engine::Ref<FPSRigidBodyWalker> walker_;
    int stepsPlayed_ = 0;
};

}  // namespace game
