// NPCSpawner: creates NPCs from a template at its position, keeping a limited number alive. Every
// frame, unless paused, it spawns when fewer than `maxActiveNpcs` of its NPCs live, `spawnDelay` has
// passed since the last spawn and (unless `unlimitedSpawning`) fewer than `NpcsToSpawn` were made. A
// spawned NPC runs between the spawner's waypoints (or hunts the player) and reports its death back
// through UnregisterSpawnedNPC; an NPC that disappears without reporting no longer counts either, so
// the spawner never holds more than its limit whatever the order of deaths and spawns.
#pragma once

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

    bool Validate(std::string& error) const override;
    void Update() override;

    // Creates one NPC from `templ` here; null (with one log line) when it cannot.
    AI* Spawn(const engine::AssetPath& templ);
    // A death of one of this spawner's NPCs.
    void UnregisterSpawnedNPC(AI* npc);
    // This spawner's NPCs alive now.
    int LiveCount();
};

}  // namespace game
