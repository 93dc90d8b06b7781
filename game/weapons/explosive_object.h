// ExplosiveObject: what goes off — a thrown grenade (pooled) or an explosive placed in a level (not
// pooled, `objectPoolIndex` 0). Bullets, arrows and other blasts lower its hit points; at 0 it goes
// off: after `damageDelay` the explosion effect and sound play and the blast damages everything in
// `radius` on `blastMask` that no cover on `obstructionMask` shields, falling off with distance, and
// pushes every body in reach. Once its sound has finished a grenade goes back to the pool and a
// placed explosive is removed, letting go of the marks and arrows it carried.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

namespace engine {
class AudioSource;
class MeshRenderer;
}  // namespace engine

namespace game {

class WeaponEffects;

class ExplosiveObject : public engine::Behaviour {
    CS_TYPE(ExplosiveObject)
public:
    // Damage it absorbs before going off (designer), and its value at start.
    float hitPoints = 100.0f;
    float initialHitPoints = 100.0f;
    // Damage at the centre (designer), and what the target in hand gets after fall-off.
    float explosionDamage = 200.0f;
    float explosionDamageAmt = 0.0f;
    float damageDelay = 0.2f;
    // Push per unit of the target body's mass.
    float blastForce = 15.0f;
    float radius = 7.0f;
    int blastMask = -1;
    int obstructionMask = -1;
    // Pool entry it returns to; 0: destroyed instead (designer).
    int objectPoolIndex = 0;
    bool detonated = false;
    bool audioPlayed = false;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    // Lowers `hitPoints`; at 0 or below, the first time, the object goes off.
    void ApplyDamage(float damage);
    // Ready for another throw: hit points restored, not gone off, visible again.
    void ResetExplosiveObject();
    // The moment of the blast: effect, sound, damage and push to everything in reach.
    void Explode();

private:
    engine::Routine Detonate();
    engine::Routine DetectDestroyed();
    // Whether cover on `obstructionMask` stands between `from` and the centre. The explosive itself
    // and the target's own object are no cover.
    bool Shielded(engine::Vector3 from, const engine::GameObject* target);
    void DamageTarget(engine::GameObject* target, float amount);
    WeaponEffects* Effects();

    engine::Ref<engine::AudioSource> aSource;
    engine::Ref<WeaponEffects> WeaponEffectsComponent;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers_;
    // Kept between blasts so that a blast costs no allocation.
    std::vector<engine::Collider*> inReach_;
    std::vector<engine::RaycastHit> cover_;
};

}  // namespace game
