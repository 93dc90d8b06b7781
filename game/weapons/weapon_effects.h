// WeaponEffects: the impact effects, impact sounds and bullet marks of every shot, chosen by the
// surface tag of what was hit. One component on the weapon root serves the player's weapons and the
// enemies' shots alike.
//
// The effect objects are single scene objects moved to each impact (their particle systems, if any,
// are restarted there); marks come from the object pool and fade out by themselves (FadeOutDecals).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

namespace game {

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;

class WeaponEffects : public engine::Behaviour {
    CS_TYPE(WeaponEffects)
public:
    // Links, found at creation.
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<engine::GameObject> weaponObj;

    // Impact effect objects (designer).
    engine::Ref<engine::GameObject> dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact,
        fleshImpact, stoneImpact, explosion;
    int impactObjID = 0;
    engine::Ref<engine::GameObject> impactObj;

    // Bullet-mark pool entries per surface (designer); one is drawn at random per mark.
    std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
    std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;
    int markObjID = 0;

    // Impact sounds per surface (designer); every list needs at least one entry.
    std::vector<engine::AssetPath> defaultImpactSounds, metalImpactSounds, woodImpactSounds,
        waterImpactSounds, glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
    std::vector<engine::AssetPath> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
        fleshImpactSoundsMelee, stoneImpactSoundsMelee;
    engine::AssetPath hitSound;
    float hitVolumeAmt = 1.0f;

    bool Validate(std::string& error) const override;
    void Awake() override;

    // Places the surface's effect at `hitPoint` facing `rayNormal` and plays its impact sound.
    // `NpcAttack` marks an enemy's shot. Returns true.
    bool ImpactEffects(engine::Collider* hitcol, engine::Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                       engine::Vector3 rayNormal);
    // Places a bullet mark from the pool where the ray hit.
    void BulletMarks(const engine::RaycastHit& hit, bool meleeAttack);
    // Moves the shared explosion effect to `position`.
    void ExplosionEffect(engine::Vector3 position);
    // Tracers are not drawn in this game.
    void BulletTracers() {}

private:
    // The weapon in hand, for the volume of its impacts.
    WeaponBehavior* CurrentWeapon() const;
    // Moves an effect object and restarts its particle systems.
    void PlayEffect(engine::GameObject* fx, engine::Vector3 position, engine::Quaternion rotation);
    // Each effect object's particle systems, found on its first use, so that impacts cost no allocation.
    struct EffectParticles {
        engine::Ref<engine::GameObject> object;
        std::vector<engine::Ref<engine::ParticleSystem>> systems;
    };
    std::vector<EffectParticles> effectParticles_;
};

}  // namespace game
