// WaveManager: drives its spawners through numbered waves. Each wave begins with a warm-up countdown
// (after the first, preceded by 3 s of "WAVE COMPLETE"), then releases the spawners with the wave's
// templates, counts, loads and delays; the wave is cleared when as many of their NPCs have died as
// the wave spawns, and the next warm-up begins. After the last wave it starts again at wave 1. Two
// displays (WaveText, WarmupText, each with a shadow copy) show the wave, the NPCs left and the
// countdown.
//
// In the content a wave reads
//   {"NpcCounts": [4, 2], "NpcLoads": [2, 1], "NpcDelay": [1.5, 3], "NpcTypes": ["prefabs/npc/A.json", ...]}
// where entry i of each list configures spawner i of `NpcSpawners`.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/enemies/wave_text.h"

namespace engine {
class AudioSource;
}

namespace game {

class FPSPlayer;
class NPCSpawner;

// One wave: entry i of each list is for spawner i.
struct MultiDimensionalInt {
    std::vector<int> NpcCounts;
    std::vector<int> NpcLoads;
    std::vector<float> NpcDelay;
    std::vector<engine::AssetPath> NpcTypes;
};

class WaveManager : public engine::Behaviour {
    CS_TYPE(WaveManager)
public:
    static constexpr float kWaveCompleteSeconds = 3.0f;
    // The "INCOMING WAVE" announcement stays this long past the end of the countdown.
    static constexpr float kIncomingHoldSeconds = 2.75f;

    std::vector<engine::Ref<NPCSpawner>> NpcSpawners;
    std::vector<MultiDimensionalInt> waves;
    float warmupTime = 30.0f;
    engine::AssetPath waveStartFx, waveEndFx;
    engine::AssetPath waveGuiObj, warmupGuiObj;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // A death reported by `spawner`; counts only for this manager's own spawners.
    void NpcKilled(NPCSpawner* spawner);
    engine::Routine StartWave();
    engine::Routine FadeWarmupText();

    int waveNumber() const { return waveNumber_; }
    int NpcsToSpawn() const { return NpcsToSpawn_; }
    int killedNpcs() const { return killedNpcs_; }
    float countDown() const { return countDown_; }
    WaveText* waveText() const { return WaveText_.Get(); }
    WarmupText* warmupText() const { return WarmupText_.Get(); }

private:
    int waveNumber_ = 0;
    int NpcsToSpawn_ = 0;
    int killedNpcs_ = 0;
    float countDown_ = 0.0f;
    float startTime_ = -512.0f;
    bool lastWave_ = false;
    bool fxPlayed_ = false;
    bool fxPlayed2_ = false;
    engine::Color tempColor_ = engine::Color::White();
    engine::Color tempColor2_ = engine::Color::White();
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<engine::AudioSource> audio_;
    engine::Ref<engine::GameObject> waveGui_, warmupGui_;
    engine::Ref<WaveText> WaveText_, WaveText2_;
    engine::Ref<WarmupText> WarmupText_, WarmupText2_;

    void ShowWave();
    void ShowCountdown();
    void ApplyWarmupColors();
    void SetWarmupFlags(bool begins, bool complete);
    void PlayOnce(const engine::AssetPath& clip);
};

}  // namespace game

namespace engine {

template <>
struct FieldCodec<game::MultiDimensionalInt> {
    static const char* Expected() {
        return "a wave: {\"NpcCounts\": [n, ...], \"NpcLoads\": [n, ...], \"NpcDelay\": [s, ...], "
               "\"NpcTypes\": [\"prefabs/npc/NAME.json\", ...]}";
    }
    static bool Read(const nlohmann::json& j, game::MultiDimensionalInt& out, RefResolver* resolver,
                     std::string* error);
    static void Write(const game::MultiDimensionalInt& v, nlohmann::json& j);
};

}  // namespace engine
