// NPCSpawner: see npc_spawner.h.
#include "game/enemies/npc_spawner.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "game/enemies/ai.h"
#include "game/enemies/wave_manager.h"
#include "game/enemies/waypoint_group.h"
#include "game/player/template_copy.h"

namespace game {

namespace {

// Whether the prefab file `path` has an AI on its root object; `error` says why not.
bool TemplateIsNpc(const std::string& path, const std::string& field, std::string& error) {
    const engine::Content* content = engine::ContentLibrary::Bound();
    if (!content) return true;  // nothing to check against (a scene built by code)
    const std::optional<std::string> text = content->assets().ReadText(path);
    if (!text) {
        error = field + ": no prefab \"" + path + "\" in the content";
        return false;
    }
    // Through the one reader, so a broken prefab is refused for what it is, by line and column.
    nlohmann::json root;
    std::string parseError;
    if (!engine::ParseJson(*text, root, parseError)) {
        error = field + ": " + path + ": " + parseError;
        return false;
    }
    if (root.is_object() && root.contains("components") && root["components"].is_array())
        for (const nlohmann::json& c : root["components"])
            if (c.is_object() && c.value("type", std::string()) == "AI") return true;
    error = field + ": the prefab \"" + path + "\" is not an NPC (its root has no AI)";
    return false;
}

}  // namespace

bool IsNpcTemplate(const engine::AssetPath& templ, const char* field, std::string& error) {
    if (templ.empty()) return error = std::string("\"") + field + "\" must name an NPC prefab", false;
    if (!IsTemplatePath(templ, field, error)) return false;
    return TemplateIsNpc(templ.path, std::string("\"") + field + "\"", error);
}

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
        .Field("firstWaypoint", &NPCSpawner::firstWaypoint)
        .Field("WaveManager", &NPCSpawner::WaveManager)
        .Field("spawnedNpcAmt", &NPCSpawner::spawnedNpcAmt);
}

bool NPCSpawner::Validate(std::string& error) const {
    if (NPCTemplate.empty()) return error = "\"NPCTemplate\" must name the NPC prefab to spawn", false;
    if (!IsNpcTemplate(NPCTemplate, "NPCTemplate", error)) return false;
    if (spawnDelay < 0.0f) return error = "\"spawnDelay\" must not be negative", false;
    if (maxActiveNpcs < 0) return error = "\"maxActiveNpcs\" must not be negative", false;
    if (NpcsToSpawn < 0) return error = "\"NpcsToSpawn\" must not be negative", false;
    return true;
}

int NPCSpawner::LiveCount() {
    std::erase_if(Npcs, [](const engine::Ref<AI>& r) { return !r.Get(); });
    return static_cast<int>(Npcs.size());
}

void NPCSpawner::Update() {
    if (pauseSpawning || LiveCount() >= maxActiveNpcs) return;
    if (!unlimitedSpawning && spawnedNpcAmt >= NpcsToSpawn) return;
    if (engine::Time::time() - spawnTime < spawnDelay) return;
    Spawn(NPCTemplate);
}

AI* NPCSpawner::Spawn(const engine::AssetPath& templ) {
    engine::GameObject* npc = CopyTemplate(templ);
    if (!npc) return nullptr;
    AI* ai = npc->GetComponent<AI>();
    if (!ai) {
        engine::Log::Error("NPCSpawner \"", gameObject()->Path(), "\": the template \"", templ.path,
                           "\" has no AI; its copy is removed");
        engine::Destroy(npc);
        return nullptr;
    }
    npc->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    // The copy's agent woke where the prefab stands; it must join the mesh here.
    if (auto* agent = npc->GetComponent<engine::NavMeshAgent>()) agent->Warp(transform()->position());
    NPCInstance = npc;
    Npcs.emplace_back(ai);
    if (huntPlayer) ai->pursuit.huntPlayer = true;
    ai->AssignSpawner(this);
    ai->pursuit.waypointGroup = waypointGroup;
    ai->pursuit.firstWaypoint = firstWaypoint;
    ai->pursuit.walkOnPatrol = false;
    ai->pursuit.standWatch = false;
    ai->SpawnNPC();
    spawnTime = engine::Time::time();
    ++spawnedNpcAmt;
    return ai;
}

void NPCSpawner::UnregisterSpawnedNPC(AI* npc) {
    auto it =
        std::find_if(Npcs.begin(), Npcs.end(), [npc](const engine::Ref<AI>& r) { return r.Get() == npc; });
    if (it == Npcs.end()) return;
    Npcs.erase(it);
    if (game::WaveManager* manager = WaveManager.Get(); manager && manager->isActiveAndEnabled())
        manager->NpcKilled(this);
}

}  // namespace game
