// NPCSpawner: see npc_spawner.h.
#include "game/enemies/npc_spawner.h"

#include <algorithm>
#include <cstdint>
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

// A prefab that places one other prefab (a scene part of one instance, such as a spawner's variant
// of an NPC) is followed this many steps at most.
constexpr int kMaxTemplateHops = 4;
// Whether the prefab file `path` has an AI on its root object, or places a prefab that has; `error`
// says why not, naming the file at fault.
bool TemplateIsNpc(const std::string& path, std::string& error, int hops = 0) {
    const engine::Content* content = engine::ContentLibrary::Bound();
    if (!content) return true;  // nothing to check against (a scene built by code)
    const std::optional<std::string> text = content->assets().ReadText(path);
    if (!text) {
        error = "no prefab \"" + path + "\" in the content";
        return false;
    }
    // Through the one reader, so a broken prefab is refused for what it is, by line and column.
    nlohmann::json root;
    std::string parseError;
    if (!engine::ParseJson(*text, root, parseError)) {
        error = path + ": " + parseError;
        return false;
    }
    // A part's first object is the copy a spawn takes: it may be an instance of the NPC's prefab.
    if (root.is_object() && root.contains("objects") && root["objects"].is_array() &&
        !root["objects"].empty())
        root = root["objects"][0];
    if (root.is_object() && root.contains("prefab") && root["prefab"].is_string() &&
        hops < kMaxTemplateHops) {
        std::string why;
        if (TemplateIsNpc("prefabs/" + root["prefab"].get<std::string>() + ".json", why, hops + 1))
            return true;
        error = path + ": \"prefab\": " + why;
        return false;
    }
    if (root.is_object() && root.contains("components") && root["components"].is_array())
        for (const nlohmann::json& c : root["components"])
            if (c.is_object() && c.value("type", std::string()) == "AI") return true;
    error = "the prefab \"" + path + "\" is not an NPC (its root has no AI)";
    return false;
}

}  // namespace

bool IsNpcTemplate(const engine::AssetPath& templ, const char* field, std::string& error) {
    if (templ.empty()) return error = std::string("\"") + field + "\" must name an NPC prefab", false;
    if (!IsTemplatePath(templ, field, error)) return false;
    std::string why;
    if (TemplateIsNpc(templ.path, why)) return true;
    error = std::string("\"") + field + "\": " + why;
    return false;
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

void NPCSpawner::Start() {
    // The level's load pays for the first copies, so the first spawns cost no more than the rest.
    while (FillPool()) {
    }
}

int NPCSpawner::PoolTarget() const {
    int target = std::min(maxActiveNpcs, kMaxPooledCopies);
    if (!unlimitedSpawning) target = std::min(target, NpcsToSpawn - spawnedNpcAmt);
    return std::max(target, 0);
}

bool NPCSpawner::FillPool() {
    std::erase_if(pool_, [](const engine::Ref<engine::GameObject>& r) { return !r.Get(); });
    if (!(poolTemplate_ == NPCTemplate)) {
        // A wave manager changed the template: the copies of the old one are of no use.
        for (const auto& ref : pool_) engine::Destroy(ref.Get());
        pool_.clear();
        poolTemplate_ = NPCTemplate;
    }
    if (static_cast<int>(pool_.size()) >= PoolTarget() || poolBroken_) return false;
    engine::GameObject* copy = CopyInactive(NPCTemplate);
    if (!copy) {
        poolBroken_ = true;  // logged once; spawns copy the template directly
        return false;
    }
    pool_.emplace_back(copy);
    return true;
}

engine::GameObject* NPCSpawner::CopyInactive(const engine::AssetPath& templ) const {
    engine::Content* content = engine::ContentLibrary::Bound();
    const std::string name = engine::PrefabNameOf(templ.path);
    if (!content || name.empty()) return nullptr;
    return content->InstantiatePrefab(name, nullptr, false);
}

void NPCSpawner::Update() {
    const bool spawned = TrySpawn();
    // One pooled copy a frame across every spawner, and none in a frame that spawns: refilling is
    // spread thin, so a wave's spawners refilling together do not hitch a frame.
    const int64_t frame = engine::Time::frameCount();
    if (!spawned && lastRefillFrame_ != frame && FillPool()) lastRefillFrame_ = frame;
}

bool NPCSpawner::TrySpawn() {
    if (pauseSpawning || LiveCount() >= maxActiveNpcs) return false;
    if (!unlimitedSpawning && spawnedNpcAmt >= NpcsToSpawn) return false;
    if (engine::Time::time() - spawnTime < spawnDelay) return false;
    if (Spawn(NPCTemplate)) return true;
    // A copy that cannot be made (said once by the content) is tried again after the delay only.
    spawnTime = engine::Time::time();
    return false;
}

engine::GameObject* NPCSpawner::TakePooled(const engine::AssetPath& templ) {
    if (!(templ == poolTemplate_)) return nullptr;
    while (!pool_.empty()) {
        engine::GameObject* copy = pool_.back().Get();
        pool_.pop_back();
        if (copy) return copy;
    }
    return nullptr;
}

AI* NPCSpawner::Spawn(const engine::AssetPath& templ) {
    engine::GameObject* npc = TakePooled(templ);
    if (!npc) npc = CopyInactive(templ);
    if (!npc) npc = CopyTemplate(templ);  // says why it cannot
    if (!npc) return nullptr;
    AI* ai = npc->GetComponent<AI>();
    if (!ai) {
        engine::Log::Error("NPCSpawner \"", gameObject()->Path(), "\": the template \"", templ.path,
                           "\" has no AI; its copy is removed");
        engine::Destroy(npc);
        return nullptr;
    }
    // Placed and told it is spawned before it wakes: its agent joins the mesh here, and it waits for
    // SpawnNPC below whether or not its template marks it spawned.
    npc->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    ai->AssignSpawner(this);
    npc->SetActive(true);
    if (auto* agent = npc->GetComponent<engine::NavMeshAgent>()) agent->Warp(transform()->position());
    NPCInstance = npc;
    Npcs.emplace_back(ai);
    if (huntPlayer) ai->pursuit.huntPlayer = true;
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
