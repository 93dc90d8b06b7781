// The enemies' test mission (see npc_fixture.h).
#include "tests/game/enemies/npc_fixture.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/physics_geometry_source.h"

namespace test {

using nlohmann::json;

namespace {

// Turns short NPC and scene descriptions into scene JSON and runs them on top of the player's test
// mission. `Npc` builds one NPC tree, and `NpcRun::Load` adds the floor, navigation surface and
// registry before passing everything to `PlayerRun`. Objects refer to each other by path, so the
// names used here, in the JSON and in the accessors must agree. The constructor registers
// navigation with the engine ahead of any load.
json Vec(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}

}  // namespace

json Npc(const NpcDesc& desc) {
    const std::string& n = desc.name;
    // References are written as paths from the scene root, so an NPC must be a root object with a
    // name of its own. The `update` calls replace whole top-level keys, so a test's override wins
    // over the default.
    json ai = {
        {"type", "AI"}, {"objectWithAnims", n + "/Model"}, {"factionNum", desc.faction}, {"eyeHeight", 1.6}};
    ai.update(desc.ai);
    json damage = {{"type", "CharacterDamage"}};
    damage.update(desc.damage);
    json attack = {{"type", "NPCAttack"}};
    attack.update(desc.attack);
    json components = json::array();
    if (desc.withAgent) {
        json agent = {{"type", "NavMeshAgent"}, {"radius", 0.4}, {"height", 1.9}};
        agent.update(desc.agent);
        components.push_back(agent);
    }
    components.push_back(ai);
    components.push_back(damage);
    components.push_back(attack);
    components.push_back({{"type", "AudioSource"}, {"playOnAwake", false}});

    auto part = [&](const std::string& name, json collider, engine::Vector3 at, json location) {
        json comps = json::array({collider, location});
        if (desc.ragdoll) comps.push_back({{"type", "Rigidbody"}, {"isKinematic", true}, {"mass", 5}});
        return json{
            {"name", name}, {"layer", 13}, {"transform", {{"position", Vec(at)}}}, {"components", comps}};
    };
    json body = part("Body", {{"type", "CapsuleCollider"}, {"radius", 0.35}, {"height", 1.4}}, {0, 0.8f, 0},
                     {{"type", "LocationDamage"}, {"AIComponent", n}});
    json headPart = {{"type", "LocationDamage"}, {"AIComponent", n}, {"damageMultiplier", 3}};
    headPart.update(desc.head);
    json head = part("Head", {{"type", "SphereCollider"}, {"radius", 0.22}}, {0, 1.72f, 0}, headPart);
    head["tag"] = "Head";
    // The joint connects two rigid bodies, which exist only for a rag doll. Its anchor, 0.2 below
    // the head's centre at 1.72, sits at height 1.52, close to the bottom of the head sphere.
    if (desc.ragdoll)
        head["components"].push_back(
            {{"type", "CharacterJoint"}, {"connectedBody", n + "/Model/Body"}, {"anchor", {0, -0.2, 0}}});
    json model = {
        {"name", "Model"}, {"children", {body, head}}, {"components", {{{"type", "MinimapMarker"}}}}};
    return {{"name", n},
            {"transform", {{"position", Vec(desc.position)}, {"rotation", {0, desc.yaw, 0}}}},
            {"components", components},
            {"children", {model}}};
}

NpcRun::NpcRun() {
    // The run comes first because it owns the engine that the navigation module is added to.
    run_ = std::make_unique<PlayerRun>();
    engine::NavSettings settings;
    settings.geometry = engine::MakePhysicsNavGeometrySource();
    nav_ = std::make_unique<engine::NavModule>(settings);
    run_->h().engine().AddModule(nav_.get());
}

NpcRun::~NpcRun() {
    // The engine holds only a raw pointer to the module, so the module is taken out while both
    // still exist, then destroyed, and the run goes last.
    run_->h().engine().RemoveModule(nav_.get());
    nav_.reset();
    run_.reset();
}

bool NpcRun::Load(const NpcScene& scene) {
    // Seeding before the load makes random draws made while objects start up repeat from run to
    // run.
    engine::Random::InitState(scene.seed);
    PlayerScene ps;
    ps.start = scene.playerStart;
    ps.yaw = scene.playerYaw;
    // The box is 1 unit thick and centred at -0.5, so its top is at y = 0, the height at which
    // NPCs are placed. `NavSurface` refers to it by the name "Floor".
    ps.geometry.push_back(
        Box("Floor", {0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f}, engine::Vector3(0.0f), "Dirt"));
    ps.geometry.push_back(
        {{"name", "NavSurface"}, {"components", {{{"type", "NavMeshSurface"}, {"objects", {"Floor"}}}}}});
    if (scene.withRegistry)
        ps.geometry.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NPCRegistry"}}}}});
    for (const json& o : scene.extra) ps.geometry.push_back(o);
    for (const json& npc : scene.npcs) ps.geometry.push_back(npc);
    return run_->Load(ps);
}

engine::GameObject* NpcRun::Find(const std::string& path) {
    return h().world().FindByPath(path);
}

// This and the accessors below dereference the result of `Find` unchecked, so the NPC and the
// component must exist. Use `Find` itself to ask whether an NPC is still there.
game::AI& NpcRun::Ai(const std::string& npc) {
    return *Find(npc)->GetComponent<game::AI>();
}
game::CharacterDamage& NpcRun::Damage(const std::string& npc) {
    return *Find(npc)->GetComponent<game::CharacterDamage>();
}
game::NPCAttack& NpcRun::Attack(const std::string& npc) {
    return *Find(npc)->GetComponent<game::NPCAttack>();
}
game::LocationDamage& NpcRun::Part(const std::string& npc, const std::string& part) {
    return *Find(npc + "/Model/" + part)->GetComponent<game::LocationDamage>();
}
engine::Rigidbody& NpcRun::Body(const std::string& npc, const std::string& part) {
    return *Find(npc + "/Model/" + part)->GetComponent<engine::Rigidbody>();
}

void NpcRun::PlacePlayer(engine::Vector3 p, float yaw) {
    engine::Rigidbody& body = run_->body();
    body.SetPosition(p);
    body.SetRotation(engine::Math::Euler(0.0f, yaw, 0.0f));
    // Clearing the velocity keeps motion from before the move from carrying the player off the new
    // spot.
    body.SetVelocity(engine::Vector3(0.0f));
}

}  // namespace test
