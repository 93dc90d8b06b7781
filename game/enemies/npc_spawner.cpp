// NPCSpawner: see npc_spawner.h.
#include "game/enemies/npc_spawner.h"

#include <algorithm>

#include "game/enemies/ai.h"
#include "game/enemies/waypoint_group.h"
#include "game/player/template_copy.h"

namespace game {

CS_DEFINE_TYPE(NPCSpawner, engine::Behaviour)
void NPCSpawner::Reflect(engine::TypeBuilder<NPCSpawner>& t) {
    t.Field("NPCTemplate", &NPCSpawner::NPCTemplate)
        .Field("spawnDelay", &NPCSpawner::spawnDelay)
        .Field("maxActiveNpcs", &NPCSpawner::maxActiveNpcs)
        .Field("NpcsToSpawn", &NPCSpawner::NpcsToSpawn)
        .Field("unlimitedSpawning", &NPCSpawner::unlimitedSpawning)
        .Field("pauseSpawning", &NPCSpawner::pauseSpawning)
        .Field("huntPlayer", &NPCSpawner::huntPlayer)
        .Field("waypointGroup", &NPCSpawner::waypointGroup)
        .Field("firstWaypoint", &NPCSpawner::firstWaypoint);
}

bool NPCSpawner::Validate(std::string& error) const {
    if (!IsTemplatePath(NPCTemplate, "NPCTemplate", error)) return false;
    if (spawnDelay < 0.0f) return error = "spawnDelay must not be negative", false;
    if (maxActiveNpcs < 0) return error = "maxActiveNpcs must not be negative", false;
    if (NpcsToSpawn < 0) return error = "NpcsToSpawn must not be negative", false;
    return true;
}

void NPCSpawner::UnregisterSpawnedNPC(AI* npc) {
    auto it =
        std::find_if(Npcs.begin(), Npcs.end(), [npc](const engine::Ref<AI>& r) { return r.Get() == npc; });
    if (it != Npcs.end()) Npcs.erase(it);
}

}  // namespace game
