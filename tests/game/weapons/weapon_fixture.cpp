// The firing and reloading tests' mission (see weapon_fixture.h).
#include "tests/game/weapons/weapon_fixture.h"
#include "tests/game/weapons/inventory_probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/player/camera_control.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/explosive_object.h"
#include "game/weapons/fade_out_decals.h"
#include "game/weapons/grenade_object.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/shell_ejection.h"
#include "tests/game/weapons/weapon_probe.h"

namespace test {

using engine::GameObject;
using engine::Vector3;
using nlohmann::json;

namespace {

// Surface tag -> the clip stems of its bullet and melee impacts (as WeaponEffects chooses them).
struct SurfaceSounds {
    // Sound() compares this with its surface argument exactly, upper and lower case included.
    const char* tag;
    const char* bullet;
    // Glass and Water repeat their bullet stem because MakeEffects() fills no melee list for them.
    // A stem used here has to be one that MakeEffects() passes to list(), or Sound() would name a
    // clip the effects were never given.
    const char* melee;
};
constexpr SurfaceSounds kSurfaceSounds[] = {
    {"Stone", "stone", "stoneMelee"}, {"Flesh", "flesh", "fleshMelee"}, {"Dirt", "default", "defaultMelee"},
    {"Glass", "glass", "glass"},      {"Wood", "wood", "woodMelee"},    {"Metal", "metal", "metalMelee"},
    {"Water", "water", "water"},
};

// The "impact_" prefix has to match the clip names registered in MakeEffects(). The stem
// "stoneMelee" gives audio/test/impact_stoneMelee.wav.
engine::AssetPath Impact(const std::string& stem) {
    return {"audio/test/impact_" + stem + ".wav"};
}

// The offset is set after parenting, so localPos counts from the parent and not from the world
// origin.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 localPos = Vector3(0.0f)) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(localPos);
    return go;
}

}  // namespace

json Target(const std::string& name, Vector3 position, const std::string& tag, int layer, Vector3 size) {
    json box = Box(name, position, size, Vector3(0.0f), tag);
    box["layer"] = layer;
    return box;
}

// Only the player run is built here; gun(), effects() and Effect() have no object to return until
// Load() has run.
WeaponRun::WeaponRun(float frameTime) : run_(frameTime) {}

// Steps no frames itself, so a test has to run the harness afterwards for the gun to react.
void WeaponRun::HoldFire(bool held) {
    input().fireHold = held;
}

// Takes the first row whose tag matches, then the stem for the kind of hit: "Wood" with melee set
// gives impact_woodMelee.wav.
engine::AssetPath WeaponRun::Sound(const std::string& surface, bool melee) const {
    for (const SurfaceSounds& s : kSurfaceSounds)
        if (surface == s.tag) return Impact(melee ? s.melee : s.bullet);
    // A tag without a row gets the same clips as Dirt.
    return Impact(melee ? "defaultMelee" : "default");
}

// Reads the global pool, whose mark entry exists only after AddPoolEntries(); indexing the
// registry before that would run past its end.
int WeaponRun::ActiveMarks() {
    int n = 0;
    for (const auto& copy : game::MirrObjectPool::instance->objRegistry[kMarkEntry].pooledObjs)
        if (copy && copy->activeSelf()) ++n;
    return n;
}

// Grows the pool from its one entry to four, so that the indices kMarkEntry, kShellEntry and
// kProjectileEntry are valid, and fills each new entry with ready-made copies.
void WeaponRun::AddPoolEntries() {
    game::MirrObjectPool& pool = *game::MirrObjectPool::instance;
    // The entry constants rest on this count. A failed ASSERT leaves only this function; Load()
    // carries on and reports the failure through its final HasFailure() check.
    ASSERT_EQ(pool.objRegistry.size(), 1u) << "the player fixture's pool has only its sound objects";
    // Resizing comes before fill() takes references into the registry, since growing a vector can
    // move its elements.
    pool.objRegistry.resize(kProjectileEntry + 1);
    auto fill = [&](int entry, int count, const std::function<void(GameObject*)>& make) {
        game::MultiDimensionalPool& e = pool.objRegistry[static_cast<size_t>(entry)];
        e.poolSize = count;
        for (int i = 0; i < count; ++i) {
            GameObject* copy = GameObject::Create("PoolCopy" + std::to_string(entry));
            // Copies start switched off, so ActiveMarks() begins at 0 and counts only marks that
            // were put to use.
            copy->SetActive(false);
            copy->transform()->SetParent(pool.myTransform.Get(), true);
            make(copy);
            e.pooledObjs.emplace_back(copy);
        }
    };
    // A mark holder; its first child is the decal with its fader.
    fill(kMarkEntry, 8, [](GameObject* holder) {
        holder->SetLayer(9);
        GameObject* decal = Child(holder, "Decal");
        decal->transform()->SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
        auto* r = decal->AddComponent<engine::MeshRenderer>();
        r->shape = engine::PrimitiveShape::Plane;
        decal->AddComponent<game::FadeOutDecals>()->markDuration = 2;
    });
    fill(kShellEntry, 4, [](GameObject* shell) {
        shell->SetLayer(12);
        shell->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.012f, 0.012f, 0.04f));
        shell->AddComponent<engine::Rigidbody>()->SetMass(0.02f);
        shell->AddComponent<game::ShellEjection>();
    });
    // MakeGun() points the gun at the shell entry only; a test that wants projectiles has to
    // select this entry through its configure function.
    fill(kProjectileEntry, 2, [](GameObject* grenade) {
        grenade->AddComponent<engine::SphereCollider>()->SetRadius(0.05f);
        grenade->AddComponent<engine::Rigidbody>()->SetMass(0.4f);
        grenade->AddComponent<game::ExplosiveObject>();
        grenade->AddComponent<game::GrenadeObject>();
    });
}

// Reuses the WeaponEffects on the inventory's object if there is one, then overwrites its effect
// objects, sound lists and mark lists with the test's own.
void WeaponRun::MakeEffects() {
    GameObject* root = run_.inventory().gameObject();
    effects_ = root->GetComponent<game::WeaponEffects>();
    if (!effects_) effects_ = root->AddComponent<game::WeaponEffects>();
    game::WeaponEffects& fx = *effects_;
    // The member pointer lets one loop both assign the field and record the object under its name.
    struct Slot {
        const char* name;
        engine::Ref<GameObject> game::WeaponEffects::*field;
    };
    // These names are the keys Effect() looks up with at(), which throws for any other name.
    const Slot slots[] = {
        {"Dirt", &game::WeaponEffects::dirtImpact},   {"Metal", &game::WeaponEffects::metalImpact},
        {"Wood", &game::WeaponEffects::woodImpact},   {"Water", &game::WeaponEffects::waterImpact},
        {"Glass", &game::WeaponEffects::glassImpact}, {"Flesh", &game::WeaponEffects::fleshImpact},
        {"Stone", &game::WeaponEffects::stoneImpact}, {"Explosion", &game::WeaponEffects::explosion}};
    for (const Slot& s : slots) {
        GameObject* go = GameObject::Create(std::string(s.name) + "Impact");
        // Parked 50 below the origin, so an effect still at that height has not been moved to an
        // impact.
        go->transform()->SetPosition(Vector3(0.0f, -50.0f, 0.0f));
        fx.*s.field = go;
        effectObjects_[s.name] = go;
    }
    // The clip is registered under the same name that Impact() puts in the path; the two must stay
    // in step.
    auto list = [](const char* stem) {
        engine::AssetPath path = Impact(stem);
        PlayerRun::Clip("impact_" + std::string(stem), 0.05f);
        return std::vector<engine::AssetPath>{path};
    };
    // Dirt has no list of its own, which is why kSurfaceSounds maps it to the default stem.
    fx.defaultImpactSounds = list("default");
    fx.metalImpactSounds = list("metal");
    fx.woodImpactSounds = list("wood");
    fx.waterImpactSounds = list("water");
    fx.glassImpactSounds = list("glass");
    fx.fleshImpactSounds = list("flesh");
    fx.stoneImpactSounds = list("stone");
    fx.defaultImpactSoundsMelee = list("defaultMelee");
    fx.metalImpactSoundsMelee = list("metalMelee");
    fx.woodImpactSoundsMelee = list("woodMelee");
    fx.fleshImpactSoundsMelee = list("fleshMelee");
    fx.stoneImpactSoundsMelee = list("stoneMelee");
    // These lists all name the single mark entry, so ActiveMarks() counts marks whatever the
    // surface. Flesh and water get no mark list here.
    for (std::vector<int>* ids :
         {&fx.dirtMarksID, &fx.metalMarksID, &fx.woodMarksID, &fx.glassMarksID, &fx.stoneMarksID,
          &fx.dirtMarksMeleeID, &fx.metalMarksMeleeID, &fx.woodMarksMeleeID})
        *ids = {kMarkEntry};
}

// Builds the gun switched off, gives it defaults, lets the test change them, then wakes it and
// hands it to the components that keep a pointer to the current weapon.
void WeaponRun::MakeGun(const std::function<void(game::WeaponBehavior&)>& configure) {
    game::PlayerWeapons& inv = run_.inventory();
    GameObject* root = inv.gameObject();
    // The inventory's own weapons are put away: only the test gun is in hand.
    for (engine::Transform* child : std::vector<engine::Transform*>(root->transform()->children()))
        child->gameObject()->SetActive(false);

    GameObject* gunObj = GameObject::Create("TestGun");
    // Stays off until the fields are set and configure has run, so the gun wakes with its final
    // values.
    gunObj->SetActive(false);
    gunObj->transform()->SetParent(root->transform(), false);
    GameObject* flash = Child(gunObj, "MuzzleFlash", {0.0f, 0.0f, 0.6f});
    flash->AddComponent<engine::MeshRenderer>()->shape = engine::PrimitiveShape::Quad;
    GameObject* light = Child(gunObj, "MuzzleLight", {0.0f, 0.0f, 0.6f});
    light->AddComponent<engine::Light>();
    GameObject* eject = Child(gunObj, "ShellEject", {0.05f, 0.05f, 0.2f});

    // The names must match the paths given to the gun's sound fields below, FireSound() and
    // DryClick() included.
    PlayerRun::Clip("fire", 0.05f);
    PlayerRun::Clip("noammo", 0.05f);
    PlayerRun::Clip("reload", 0.3f);
    PlayerRun::Clip("reloadLast", 0.3f);

    game::WeaponBehavior* gun = gunObj->AddComponent<game::WeaponBehavior>();
    game::WeaponProbe::identity(gun).haveWeapon = true;
    game::WeaponProbe::identity(gun).weaponNumber = 1;
    // The gun starts with a full clip of 30, and the 90 in ammo make three more.
    game::WeaponProbe::magazine(gun).bulletsLeft = 30;
    game::WeaponProbe::magazine(gun).ammo = 90;
    game::WeaponProbe::magazine(gun).bulletsPerClip = 30;
    game::WeaponProbe::magazine(gun).bulletsToReload = 30;
    game::WeaponProbe::sounds(gun).fireSnd = FireSound();
    game::WeaponProbe::sounds(gun).noammoSnd = DryClick();
    game::WeaponProbe::sounds(gun).reloadSnd = {"audio/test/reload.wav"};
    game::WeaponProbe::sounds(gun).reloadLastSnd = {"audio/test/reloadLast.wav"};
    game::WeaponProbe::muzzle(gun).muzzleFlash = flash->transform();
    game::WeaponProbe::muzzle(gun).muzzleLightObj = light;
    game::WeaponProbe::shells(gun).shellEjectPosition = eject->transform();
    game::WeaponProbe::shells(gun).shellRBPoolIndex = kShellEntry;
    // Clears bit 11 of the mask, so a Target() placed on layer 11 is not hit by rays cast with it.
    game::WeaponProbe::impact(gun).bulletMask = engine::Physics::kDefaultRaycastLayers & ~(1 << 11);
    // Runs after the defaults so that a test's values win. The default argument is an empty
    // function, and calling that would throw.
    if (configure) configure(*gun);
    gunObj->SetActive(true);
    gun_ = gun;
    // As the inventory does when it draws a weapon.
    gun->InitializeWeapon();

    // The inventory, player, walker and sights each hold their own pointer; one left out would go
    // on working with the weapon that was put away.
    game::InventoryProbe::CurrentWeaponBehaviorComponent(inv) = gun;
    run_.player().SetWeaponInHand(gun);
    run_.walker().WeaponBehaviorComponent = gun;
    if (game::Ironsights* aim = run_.player().GetComponent<game::Ironsights>())
        aim->WeaponBehaviorComponent = gun;
}

// The order matters: the scene creates the pool and inventory, the pool entries come before the
// gun that uses them, and the gun is swapped in only once no weapon switch is running.
bool WeaponRun::Load(const std::vector<json>& geometry,
                     const std::function<void(game::WeaponBehavior&)>& configure) {
    PlayerScene scene;
    scene.geometry = json::array({Floor()});
    for (const json& g : geometry) scene.geometry.push_back(g);
    if (!run_.Load(scene)) return false;
    // Past the first seconds of the level, in which weapons neither reload nor switch.
    game::PlayerWeapons& inv = run_.inventory();
    // At the default 1/60 s frame the 1200 steps are 20 s, ample for 2.2 s of level time. A frame
    // time under about 0.0018 s would run out of steps first.
    if (!h().StepUntil(
            [&] { return inv.TimeSinceLevelLoad() > 2.2f && !game::InventoryProbe::switching(inv); }, 1200)) {
        ADD_FAILURE() << "the level did not settle";
        return false;
    }
    AddPoolEntries();
    MakeEffects();
    MakeGun(configure);
    // Gives the newly wired gun one frame before the test touches it.
    h().Step(1);
    // HasFailure() covers the whole running test, so it also catches the ASSERT in
    // AddPoolEntries() and any check that failed before Load() was called.
    return !::testing::Test::HasFailure();
}

}  // namespace test
