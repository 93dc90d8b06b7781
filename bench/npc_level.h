// Pieces of the JSON levels the NPC benchmarks load: boxes, NPCs with a body and a head part on the
// NPC-part layer, and the fixtures every NPC level needs (navigation surface, "NPC Manager", a player
// capsule and the main camera).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace bench {

using nlohmann::json;

inline json Vec(float x, float y, float z) {
    return {x, y, z};
}

inline json Box(const std::string& name, json position, json size) {
    return {{"name", name},
            {"transform", {{"position", position}}},
            {"components", {{{"type", "BoxCollider"}, {"size", size}}}}};
}

// One NPC; the fields left empty keep the components' own defaults.
struct NpcDef {
    std::string name;
    float x = 0.0f, z = 0.0f, yaw = 0.0f;
    int faction = 2;
    double hitPoints = 100.0;
    std::optional<float> headMultiplier, bodyMultiplier;
    bool headJoint = false;              // the head hangs from the body (a rag doll)
    json aiFields = json::object();      // added to the AI component
    json attackFields = json::object();  // added to the NPCAttack component
};

inline json Npc(const NpcDef& d) {
    auto part = [&](const char* partName, json collider, float y, std::optional<float> multiplier) {
        json damage = {{"type", "LocationDamage"}, {"AIComponent", d.name}};
        if (multiplier) damage["damageMultiplier"] = *multiplier;
        return json{{"name", partName},
                    {"layer", 13},
                    {"transform", {{"position", Vec(0, y, 0)}}},
                    {"components", {collider, {{"type", "Rigidbody"}, {"isKinematic", true}}, damage}}};
    };
    json head = part("Head", {{"type", "SphereCollider"}, {"radius", 0.22}}, 1.72f, d.headMultiplier);
    if (d.headJoint)
        head["components"].push_back({{"type", "CharacterJoint"}, {"connectedBody", d.name + "/Model/Body"}});
    json body = part("Body", {{"type", "CapsuleCollider"}, {"radius", 0.35}, {"height", 1.4}}, 0.8f,
                     d.bodyMultiplier);
    json ai = {{"type", "AI"},
               {"objectWithAnims", d.name + "/Model"},
               {"factionNum", d.faction},
               {"eyeHeight", 1.6}};
    ai.update(d.aiFields);
    json attack = {{"type", "NPCAttack"}, {"damage", 1}};
    attack.update(d.attackFields);
    return {{"name", d.name},
            {"transform", {{"position", Vec(d.x, 0, d.z)}, {"rotation", Vec(0, d.yaw, 0)}}},
            {"components",
             {{{"type", "NavMeshAgent"}, {"radius", 0.4}, {"height", 1.9}},
              {{"type", "AudioSource"}, {"playOnAwake", false}},
              ai,
              {{"type", "CharacterDamage"}, {"hitPoints", d.hitPoints}},
              attack}},
            {"children", {{{"name", "Model"}, {"children", {body, head}}}}}};
}

// The navigation surface over "Ground", the NPCs' registry, the player (a capsule on the player's
// layer at `playerAt`) and the main camera following it.
inline void AddNpcLevelFixtures(json& objects, json playerAt) {
    objects.push_back(
        {{"name", "NavSurface"}, {"components", {{{"type", "NavMeshSurface"}, {"objects", {"Ground"}}}}}});
    objects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NPCRegistry"}}}}});
    objects.push_back({{"name", "Player"},
                       {"tag", "Player"},
                       {"layer", 11},
                       {"transform", {{"position", playerAt}}},
                       {"components", {{{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 2}}}}});
    objects.push_back(
        {{"name", "MainCamera"},
         {"tag", "MainCamera"},
         {"components", {{{"type", "CameraControl"}, {"enabled", false}, {"playerObj", "Player"}}}}});
}

}  // namespace bench
