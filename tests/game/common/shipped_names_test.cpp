// The shipped content writes layers, masks and pool entries by name: loaded, every one of them is
// the number the game's code tests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/layers.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

// A field's value as the type registry reads it: the test does not depend on who may touch it.
int IntField(const engine::Component* c, const char* field) {
    const engine::FieldInfo* f = c->Type().FindField(field);
    EXPECT_NE(f, nullptr) << c->Type().name << "." << field;
    if (!f) return 0;
    nlohmann::json v;
    f->get(c, v);
    return v.get<int>();
}

std::vector<engine::Component*> All(test::Harness& h, const char* type) {
    std::vector<engine::Component*> found;
    h.world().FindObjectsOfType(*engine::TypeRegistry::Get().Find(type), found, true);
    return found;
}

TEST(ShippedNames, TheLayerTableKeepsTheNumbersTheGameTests) {
    test::Harness h;
    const engine::NameTables& names = h.content().names();
    namespace L = game::Layers;
    const std::pair<const char*, int> layers[] = {
        {"World", L::kWorld},     {"Breakable", L::kBreakable}, {"IgnoreRaycast", L::kIgnoreRaycast},
        {"Water", L::kWater},     {"Debris", L::kDebris},       {"NoMark", L::kNoMark},
        {"Ground", L::kGround},   {"Player", L::kPlayer},       {"Shell", L::kShell},
        {"NpcPart", L::kNpcPart}, {"Overlay", L::kOverlay},     {"PlayerLean", L::kPlayerLean},
    };
    // The numbers themselves are the ones the mission scenes and the hit rules were built on.
    EXPECT_EQ(L::kPlayer, 11);
    EXPECT_EQ(L::kNpcPart, 13);
    EXPECT_EQ(L::kOverlay, 14);
    EXPECT_EQ(L::kPlayerLean, 20);
    for (const auto& [name, number] : layers) EXPECT_EQ(names.Layer(name), number) << name;
    EXPECT_EQ(names.Pool("PoolTempAudio"), 0) << "entry 0 holds the one-shot sounds";
}

TEST(ShippedNames, EachThemeReadsItsNamesAsTheNumbersItWroteBefore) {
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    h.prefs().SetInt("SelectedLevel", 1);
    // Pool entries of the weapons' shells and projectiles, by weapon object.
    const std::map<std::string, std::pair<int, int>> pooled = {
        {"AssaultRifle", {1, 0}}, {"SniperRifle", {1, 0}},   {"MachineGun", {1, 0}}, {"Shotgun", {5, 0}},
        {"Pistol", {6, 0}},       {"MachinePistol", {6, 0}}, {"Grenade", {0, 3}},
    };
    for (const char* theme : {"Theme1", "Theme2", "Theme3"}) {
        ASSERT_TRUE(h.LoadScene(theme)) << h.lastError();
        const auto weapons = All(h, "WeaponBehavior");
        EXPECT_EQ(weapons.size(), 13u) << theme;
        for (const engine::Component* w : weapons) {
            const std::string name = w->gameObject()->name();
            // Bare hands cast no bullets and keep the class's default mask.
            if (name != "Unarmed") {
                EXPECT_EQ(IntField(w, "bulletMask"), 9747) << theme << " " << name;
            }
            const auto it = pooled.find(name);
            const auto [shells, projectiles] = it == pooled.end() ? std::pair{0, 0} : it->second;
            EXPECT_EQ(IntField(w, "shellRBPoolIndex"), shells) << theme << " " << name;
            EXPECT_EQ(IntField(w, "projectilePoolIndex"), projectiles) << theme << " " << name;
        }
        for (const engine::Component* nav : All(h, "NavMeshSurface"))
            EXPECT_EQ(IntField(nav, "walkableLayers"), -1058817) << theme;
        for (const engine::Component* walker : All(h, "FPSRigidBodyWalker"))
            EXPECT_EQ(IntField(walker, "clipMask"), -1071365) << theme;
        h.Step(1);  // the player's prefab root lets go of the body
        for (const auto& [path, layer] : {std::pair{"Player", 11}, std::pair{"Player/LeanCollider", 20}}) {
            const engine::GameObject* o = h.world().FindByPath(path, true);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_EQ(o->layer(), layer) << theme << " " << path;
        }
        for (const engine::Component* part : All(h, "LocationDamage"))
            EXPECT_EQ(part->gameObject()->layer(), 13) << theme << " " << part->gameObject()->Path();

        // The scene's pool lists its entries in the order the pool table numbers them.
        const auto pools = All(h, "MirrObjectPool");
        ASSERT_EQ(pools.size(), 1u) << theme;
        nlohmann::json registry;
        pools[0]->Type().FindField("objRegistry")->get(pools[0], registry);
        const auto& order = h.content().names().PoolNames();
        ASSERT_EQ(registry.size(), order.size()) << theme;
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_NE(registry[i]["template"].get<std::string>().find("/" + order[i] + ".json"),
                      std::string::npos)
                << theme << " entry " << i;
    }
}

}  // namespace

namespace {

TEST(ShippedNames, APoolListOutOfStepWithThePoolTableIsRefused) {
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    h.prefs().SetInt("SelectedLevel", 1);
    // Theme1's own set-up with two entries of the shared pool swapped by the scene's override.
    nlohmann::json theme = nlohmann::json::parse(*h.content().assets().ReadText("scenes/Theme1.json"));
    const auto& names = h.content().names().PoolNames();
    nlohmann::json registry = nlohmann::json::array();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i == 1 ? 2 : i == 2 ? 1 : i];
        registry.push_back({{"template", "prefabs/pool/" + name + ".json"}, {"poolSize", 2}});
    }
    for (auto& o : theme["objects"])
        if (o.contains("prefab"))
            o["overrides"] = {{"ObjectPool/MirrObjectPool", {{"objRegistry", registry}}}};
    EXPECT_FALSE(h.LoadSceneText(theme.dump(), "Theme1"));
    EXPECT_EQ(
        h.lastError(),
        "Scene \"Theme1\" could not be loaded: prefabs/missions/MissionScene.json: object \"ObjectPool\", "
        "component MirrObjectPool: MirrObjectPool objRegistry entry 1 holds \"" +
            names[2] + "\", which pools.json numbers 2: list the entries in the order of pools.json");
}

}  // namespace
