// Pickups: what health, food and drink give and when they are refused, each with its sound; weapon
// pickups adding a magazine, refusing, handing over a weapon and making room; the weapon spawn.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "game/world/pickups.h"
#include "game/world/weapon_pickup.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using nlohmann::json;
using test::PlayerRun;
using test::WeaponRun;

// The test clips are made at run time, so they are set on a pickup once the scene is loaded.
template <class T>
void GiveSounds(WeaponRun& run, const std::string& name) {
    // The component is dereferenced without a check, so the object must carry a T; GiveAnySounds
    // tests for that first. The clips named here are the ones counted later as
    // audio/test/pickup.wav and audio/test/full.wav.
    T& pickup = *run.Obj(name).GetComponent<T>();
    pickup.pickupSound = PlayerRun::Clip("pickup", 0.05f);
    pickup.fullSound = PlayerRun::Clip("full", 0.05f);
}

void GiveAnySounds(WeaponRun& run, const std::string& name) {
    // Tries each pickup type in turn, so a table row can hold any of the four without saying which
    // sounds it needs.
    engine::GameObject& go = run.Obj(name);
    if (go.GetComponent<game::HealthPickup>()) GiveSounds<game::HealthPickup>(run, name);
    if (go.GetComponent<game::FoodPickup>()) GiveSounds<game::FoodPickup>(run, name);
    if (go.GetComponent<game::DrinkPickup>()) GiveSounds<game::DrinkPickup>(run, name);
    if (go.GetComponent<game::WeaponPickup>()) GiveSounds<game::WeaponPickup>(run, name);
}

json Pickup(const std::string& name, json component) {
    // Every pickup gets the same position, even when two share a scene. That does no harm here,
    // because the tests reach them by name and send PickUpItem directly instead of aiming at them.
    return {{"name", name},
            {"transform", {{"position", {0, 0.5, 3}}}},
            {"tag", "Usable"},
            {"components", {{{"type", "BoxCollider"}, {"size", {0.4, 0.4, 0.4}}}, component}}};
}

// One row of the table: the component under test, the player's state beforehand, whether the item
// should be accepted, and the values expected afterwards.
struct VitalsCase {
    const char* what;
    json component;
    // Runs after the scene has loaded, since it needs the live player, and before the pickup is
    // used.
    std::function<void(game::FPSPlayer&)> before;
    // Decides three expectations at once: which of the two sounds plays, that the other does not,
    // and whether the object disappears.
    bool taken;
    std::function<void(const game::FPSPlayer&)> check;
};

TEST(VitalsPickups, GiveWhatIsMissingOrAreRefusedWithTheirSounds) {
    using game::FPSPlayer;
    const VitalsCase cases[] = {
        {"health at 90 of 100 heals by 25, capped at the maximum",
         {{"type", "HealthPickup"}},
         [](FPSPlayer& p) {
             // 90 + 25 would be 115, so the result of 100 shows the cap and not just the healing.
             p.vitals.maximumHitPoints = 100;
             game::FPSPlayerProbe::hitPoints(p) = 90;
         },
         true,
         [](const FPSPlayer& p) { EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(p), 100.0f); }},
        {"health at full health is refused",
         {{"type", "HealthPickup"}},
         [](FPSPlayer& p) {
             p.vitals.maximumHitPoints = 100;
             game::FPSPlayerProbe::hitPoints(p) = 100;
         },
         false,
         [](const FPSPlayer& p) { EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(p), 100.0f); }},
        {"food at 10 hunger lowers it by 10, not 15, and heals what is missing",
         {{"type", "FoodPickup"}},
         [](FPSPlayer& p) {
             // Hunger stands at 10, less than the 15 a meal takes away, so it must stop at 0 and
             // not go to -5. The player lacks only 2 hit points, which checks the health cap in
             // the same step.
             p.hunger.use = true;
             game::FPSPlayerProbe::hungerPoints(p) = 10;
             p.vitals.maximumHitPoints = 100;
             game::FPSPlayerProbe::hitPoints(p) = 98;
         },
         true,
         [](const FPSPlayer& p) {
             EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hungerPoints(p), 0.0f);
             EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(p), 100.0f);
         }},
        {"food at 0 hunger is refused",
         {{"type", "FoodPickup"}},
         [](FPSPlayer& p) {
             // Health is left at 50 on purpose: refused food must not heal, even when there is
             // damage to repair.
             p.hunger.use = true;
             game::FPSPlayerProbe::hungerPoints(p) = 0;
             p.vitals.maximumHitPoints = 100;
             game::FPSPlayerProbe::hitPoints(p) = 50;
         },
         false,
         [](const FPSPlayer& p) { EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(p), 50.0f); }},
        {"food with hunger switched off is refused",
         {{"type", "FoodPickup"}},
         [](FPSPlayer& p) {
             // A hunger of 40 would be enough for the food to be accepted, so the switch alone is
             // what causes the refusal.
             p.hunger.use = false;
             game::FPSPlayerProbe::hungerPoints(p) = 40;
         },
         false,
         [](const FPSPlayer& p) { EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hungerPoints(p), 40.0f); }},
        {"drink at 40 thirst lowers it by 15 and gives 5 hit points",
         {{"type", "DrinkPickup"}},
         [](FPSPlayer& p) {
             // Neither value comes near a limit, so the plain amounts show: 40 - 15 = 25 thirst
             // and 50 + 5 = 55 hit points.
             p.thirst.use = true;
             game::FPSPlayerProbe::thirstPoints(p) = 40;
             p.vitals.maximumHitPoints = 100;
             game::FPSPlayerProbe::hitPoints(p) = 50;
         },
         true,
         [](const FPSPlayer& p) {
             EXPECT_FLOAT_EQ(game::FPSPlayerProbe::thirstPoints(p), 25.0f);
             EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(p), 55.0f);
         }},
    };
    for (const VitalsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new run for each case keeps the sound counts at zero and the player's values untouched
        // by earlier rows.
        WeaponRun run;
        ASSERT_TRUE(run.Load({Pickup("Item", c.component)}));
        game::FPSPlayer& player = run.run().player();
        c.before(player);
        GiveAnySounds(run, "Item");
        run.Obj("Item").SendMessage("PickUpItem");
        run.h().Step(2);
        // Both counts are checked, so a pickup that played the two sounds together, or neither,
        // would fail.
        EXPECT_EQ(run.PlayedAt({"audio/test/pickup.wav"}), c.taken ? 1 : 0);
        EXPECT_EQ(run.PlayedAt({"audio/test/full.wav"}), c.taken ? 0 : 1);
        EXPECT_EQ(run.h().world().FindByPath("Item") == nullptr, c.taken) << "a used pickup is gone";
        c.check(player);
    }
}

TEST(WeaponPickup, AddsAMagazineToAnOwnedGunAndRefusesAFullOneOrAnOwnedBlade) {
    WeaponRun run;
    ASSERT_TRUE(run.Load({Pickup("PistolRack", {{"type", "WeaponPickup"}, {"weaponNumber", 2}}),
                          Pickup("KnifeRack", {{"type", "WeaponPickup"}, {"weaponNumber", 3}})}));
    GiveAnySounds(run, "PistolRack");
    GiveAnySounds(run, "KnifeRack");
    // The slot is the same number as the rack's weaponNumber, so this is the gun the pickup will
    // act on.
    game::WeaponBehavior& pistol = *run.run().inventory().BehaviorOfSlot(2);
    ASSERT_TRUE(game::WeaponProbe::identity(pistol).haveWeapon);
    // Chosen so that a full magazine overshoots: 30 + 12 = 42, which has to be cut to 40. Ten
    // rounds of room remain beforehand, so the pickup has something to give.
    game::WeaponProbe::magazine(pistol).maxAmmo = 40;
    game::WeaponProbe::magazine(pistol).bulletsPerClip = 12;
    game::WeaponProbe::magazine(pistol).ammo = 30;
    // The refusal comes first and must leave the rack in the world; the accepted pickup below must
    // remove its own.
    run.Obj("KnifeRack").SendMessage("PickUpItem");
    run.h().Step(1);
    EXPECT_EQ(run.PlayedAt({"audio/test/full.wav"}), 1) << "an owned melee weapon is refused";
    ASSERT_NE(run.h().world().FindByPath("KnifeRack"), nullptr);

    run.Obj("PistolRack").SendMessage("PickUpItem");
    run.h().Step(1);
    EXPECT_EQ(game::WeaponProbe::magazine(pistol).ammo, 40) << "one magazine more, capped at maxAmmo";
    EXPECT_EQ(run.PlayedAt({"audio/test/pickup.wav"}), 1);
    EXPECT_EQ(run.h().world().FindByPath("PistolRack"), nullptr);
}

TEST(WeaponPickup, HandsOverAWeaponNotCarriedAndAnEndlessRackMarksItAsNeverDropped) {
    WeaponRun run;
    ASSERT_TRUE(
        run.Load({Pickup("Rack", {{"type", "WeaponPickup"}, {"weaponNumber", 2}, {"removeOnUse", false}})}));
    GiveAnySounds(run, "Rack");
    game::PlayerWeapons& inv = run.run().inventory();
    game::WeaponBehavior& pistol = *inv.BehaviorOfSlot(2);
    // Takes the pistol away and then recounts. The recount has to come before the limit is copied
    // from the total, or the limit would still include the pistol and leave a free place.
    game::WeaponProbe::identity(pistol).haveWeapon = false;
    inv.UpdateTotalWeapons();
    game::InventoryProbe::maxWeapons(inv) =
        game::InventoryProbe::totalWeapons(inv);  // full: the weapon in hand must make room
    // Remembered before the pickup, because the current weapon changes during the exchange and
    // this is the one expected to be given up.
    game::WeaponBehavior* inHand = game::InventoryProbe::CurrentWeaponBehaviorComponent(inv).Get();
    ASSERT_NE(inHand, nullptr);
    // Marks the weapon as one that may be given up, since the inventory has no free place for the
    // new one.
    game::WeaponProbe::identity(inHand).droppable = true;

    run.Obj("Rack").SendMessage("PickUpItem");
    // Leaves time for the exchange and for the new weapon to be drawn before the inventory is
    // inspected.
    run.h().Simulate(1.5f);
    EXPECT_TRUE(game::WeaponProbe::identity(pistol).haveWeapon);
    EXPECT_TRUE(game::WeaponProbe::identity(pistol).dropWillDupe)
        << "a weapon from an endless rack is never thrown out";
    EXPECT_FALSE(game::WeaponProbe::identity(inHand).haveWeapon)
        << "the weapon in hand was given up, not thrown";
    EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 2) << "the new weapon is drawn";
    EXPECT_NE(run.h().world().FindByPath("Rack"), nullptr) << "the rack stays";
}

TEST(WeaponSpawn, PlacesAPickupAtOnceAndReplacesATakenOneAfterItsTime) {
    WeaponRun run;
    json spawn = {
        {"name", "Spawn"},
        {"transform", {{"position", {2, 0.5, 2}}}},
        {"components",
         {{{"type", "WeaponSpawn"}, {"gunTemplate", "prefabs/pickups/DropPistol.json"}, {"spawnTime", 2}}}}};
    ASSERT_TRUE(run.Load({spawn}));
    auto& spawner = *run.Obj("Spawn").GetComponent<game::WeaponSpawn>();
    // Read straight after loading, with no frame stepped by the test, so the first pickup does not
    // wait for spawnTime.
    engine::GameObject* first = spawner.gunInstance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->transform()->position().x, 2.0f, 0.3f) << "at the spawn (it may have fallen since)";
    EXPECT_NEAR(first->transform()->position().z, 2.0f, 0.3f);
    // Destroying the instance stands for the player taking it: the spawner's reference then reads
    // as null.
    engine::Destroy(first);
    // With a spawnTime of 2, the check at 1.5 seconds must find nothing and the one at 1.5 + 0.7 =
    // 2.2 seconds must find the replacement.
    run.h().Simulate(1.5f);
    EXPECT_EQ(spawner.gunInstance.Get(), nullptr) << "not before spawnTime";
    run.h().Simulate(0.7f);
    EXPECT_NE(spawner.gunInstance.Get(), nullptr);
}

}  // namespace
