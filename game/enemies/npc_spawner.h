// NPCSpawner: creates NPCs from a template at its position, keeping a limited number alive. This is
// the part the NPCs' deaths need (the spawner's fields and UnregisterSpawnedNPC); spawning itself
// and the wave manager (with the spawner's link to it) come with the spawning work.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AI;
class WaypointGroup;

class NPCSpawner : public engine::Behaviour {
    CS_TYPE(NPCSpawner)
public:
    engine::AssetPath NPCTemplate;
    float spawnDelay = 30.0f;
    int maxActiveNpcs = 3;
    int NpcsToSpawn = 5;
    bool unlimitedSpawning = true;
    bool pauseSpawning = false;
    bool huntPlayer = false;
    engine::Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    int spawnedNpcAmt = 0;
    float spawnTime = -1024.0f;
    std::vector<engine::Ref<AI>> Npcs;
    engine::Ref<engine::GameObject> NPCInstance;

    bool Validate(std::string& error) const override;

    // A death of one of this spawner's NPCs.
    void UnregisterSpawnedNPC(AI* npc);
};

}  // namespace game
