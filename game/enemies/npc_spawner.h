// NPCSpawner: creates NPCs from a template at its position, keeping a limited number alive. Every
// frame, unless paused, it spawns when fewer than `maxActiveNpcs` of its NPCs live, `spawnDelay` has
// passed since the last spawn and (unless `unlimitedSpawning`) fewer than `NpcsToSpawn` were made. A
// spawned NPC runs between the spawner's waypoints (or hunts the player) and reports its death back
// through UnregisterSpawnedNPC; an NPC that disappears without reporting no longer counts either, so
// the spawner never holds more than its limit whatever the order of deaths and spawns.
//
// Copies are pooled: the spawner keeps inactive copies of its template ready (made while the level
// loads, then refilled one a frame across all spawners), so a spawn only places and wakes one. The
// copies wait for SpawnNPC, so templates for spawners need not be marked `spawned`.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AI;
class WaveManager;
class WaypointGroup;

// True when `templ` names a prefab whose root carries an AI; otherwise `error` says why, naming
// `field`. Without bound content (a scene built by code) there is nothing to check against.
bool IsNpcTemplate(const engine::AssetPath& templ, const char* field, std::string& error);

class NPCSpawner : public engine::Behaviour {
    CS_TYPE(NPCSpawner)
public:
    // The NPC prefab ("prefabs/npc/NAME.json"); it must carry an AI.
    engine::AssetPath NPCTemplate;
    float spawnDelay = 30.0f;
    int maxActiveNpcs = 3;
    int NpcsToSpawn = 5;
    bool unlimitedSpawning = true;
    bool pauseSpawning = false;
    bool huntPlayer = false;
    engine::Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    // Told of every death of this spawner's NPCs (its own manager sets itself when left unset).
    engine::Ref<game::WaveManager> WaveManager;
    int spawnedNpcAmt = 0;
    float spawnTime = -1024.0f;
    std::vector<engine::Ref<AI>> Npcs;
    engine::Ref<engine::GameObject> NPCInstance;

    // The most ready copies a spawner keeps.
    static constexpr int kMaxPooledCopies = 8;

    bool Validate(std::string& error) const override;
    void Start() override;
    void Update() override;

    // Creates one NPC from `templ` here; null (with one log line) when it cannot.
    AI* Spawn(const engine::AssetPath& templ);
    // A death of one of this spawner's NPCs.
    void UnregisterSpawnedNPC(AI* npc);
    // This spawner's NPCs alive now.
    int LiveCount();
    // Ready copies of the template waiting to be spawned.
    int PooledCount() const { return static_cast<int>(pool_.size()); }

private:
    // Inactive copies of `poolTemplate_`, as many as the next spawns can use (PoolTarget).
    std::vector<engine::Ref<engine::GameObject>> pool_;
    engine::AssetPath poolTemplate_;
    bool poolBroken_ = false;
    static inline int64_t lastRefillFrame_ = -1;

    int PoolTarget() const;
    // Adds one copy when the pool is short; false when it is full (or cannot be filled).
    bool FillPool();
    bool TrySpawn();
    engine::GameObject* TakePooled(const engine::AssetPath& templ);
    engine::GameObject* CopyInactive(const engine::AssetPath& templ) const;
};

}  // namespace game
