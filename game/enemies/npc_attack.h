// NPCAttack: an NPC's weapon. AI calls Fire once per attack; the component then fires its burst of
// instant ray shots at the NPC's aim point, `fireRate` apart, hurting the player (through
// FPSPlayer::ApplyDamage), the player's lean collider, other NPCs' body parts or damageable world
// objects, with impacts through the player's WeaponEffects, the shot sound and a muzzle flash. A
// melee enemy uses the same component with `isMeleeAttack`.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "game/common/interface_ref.h"
#include "game/common/layers.h"
#include "game/common/player_view.h"

namespace engine {
class AudioSource;
class MeshRenderer;
}  // namespace engine

namespace game {

class AI;
class FPSPlayer;
class WeaponEffects;

class NPCAttack : public engine::Behaviour {
    CS_TYPE(NPCAttack)
public:
    // Layers a hit is dispatched by.
    static constexpr int kPlayerLayer = Layers::kPlayer;
    static constexpr int kLeanLayer = Layers::kPlayerLean;
    static constexpr int kNpcLayer = Layers::kNpcPart;
    static constexpr int kWorldLayer = Layers::kWorld;

    // ---- Designer fields.
    float inaccuracy = 0.5f;
    float fireRate = 0.097f;
    int burstShots = 0;
    int randomShots = 0;
    float damage = 10.0f;
    float force = 20.0f;
    bool isMeleeAttack = false;
    engine::Ref<engine::MeshRenderer> muzzleFlash;
    engine::AssetPath firesnd;
    float fireFxRandPitch = 0.86f;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    void Fire();

private:
    // The tests' window on the runtime state.
    friend struct NPCAttackProbe;

    // ---- Runtime.
    float shootStartTime = 0.0f;
    bool shooting = false;
    bool doneShooting = true;
    int shotsFired = 0;
    int randShotsAmt = 0;
    bool randBurstState = false;
    float damageAmt = 0.0f;
    engine::Vector3 targetPos{0.0f};
    engine::Vector3 rayOrigin{0.0f};
    engine::Vector3 targetDir{0.0f};
    std::vector<engine::RaycastHit> hits;
    engine::Ref<engine::GameObject> hitObject;
    bool mFlashState = false;
    engine::Ref<AI> AIComponent;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::Transform> muzzleFlashTransform;
    engine::Ref<engine::AudioSource> aSource;
    engine::Ref<engine::GameObject> playerObj;
    InterfaceRef<PlayerView> FPSWalker;
    engine::Ref<WeaponEffects> WeaponEffectsComponent;

    void FindPlayer();
    void OneShot();
    void HitCollider(engine::Collider* collider, const engine::RaycastHit& hit);
    bool BurstTargetValid() const;
};

// LeanColliderDamage: on the player's lean collider; a hit on it is a hit on the player.
class LeanColliderDamage : public engine::Behaviour {
    CS_TYPE(LeanColliderDamage)
public:
    void Awake() override;
    void ApplyDamage(float damage);

private:
    engine::Ref<FPSPlayer> FPSPlayerComponent;

    void FindPlayer();
};

}  // namespace game
