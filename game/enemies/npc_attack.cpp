// NPCAttack and LeanColliderDamage: see npc_attack.h.
#include "game/enemies/npc_attack.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/location_damage.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "game/weapons/weapon_effects.h"
#include "game/weapons/world_damage.h"

namespace game {

namespace {
// Fires an NPC's ray shots and deals out what they hit. Fire starts a burst, Update calls Fire
// again on later frames until the burst is spent or the target is lost, and LateUpdate shows the
// muzzle flash from the state the last shot left. OneShot aims, casts the ray and plays the sound,
// and HitCollider picks the receiver of the damage by the layer of the hit object. The shared
// shootStartTime sets both the gap between shots and the length of the flash. LeanColliderDamage,
// at the end, hands its damage on to the player.
constexpr size_t kShotHitsReserve = 32;
}  // namespace

CS_DEFINE_TYPE(NPCAttack, engine::Behaviour)
void NPCAttack::Reflect(engine::TypeBuilder<NPCAttack>& t) {
    t.Field("inaccuracy", &NPCAttack::inaccuracy)
        .Field("fireRate", &NPCAttack::fireRate)
        .Field("burstShots", &NPCAttack::burstShots)
        .Field("randomShots", &NPCAttack::randomShots)
        .Field("damage", &NPCAttack::damage)
        .Field("force", &NPCAttack::force)
        .Field("isMeleeAttack", &NPCAttack::isMeleeAttack)
        .Field("muzzleFlash", &NPCAttack::muzzleFlash)
        .Field("firesnd", &NPCAttack::firesnd)
        .Field("fireFxRandPitch", &NPCAttack::fireFxRandPitch)
        .Method("Fire", &NPCAttack::Fire);
}

bool NPCAttack::Validate(std::string& error) const {
    if (inaccuracy < 0.0f) return error = "inaccuracy must not be negative", false;
    // Written as a negated comparison so that a NaN is refused too.
    if (!(fireRate > 0.0f)) return error = "fireRate must be above 0", false;
    if (burstShots < 0) return error = "burstShots must not be negative", false;
    if (randomShots < 0) return error = "randomShots must not be negative", false;
    if (damage < 0.0f) return error = "damage must not be negative", false;
    // The value is the lower end of the random pitch range that ends at 1, so it may not exceed 1.
    if (fireFxRandPitch <= 0.0f || fireFxRandPitch > 1.0f)
        return error = "fireFxRandPitch must lie in (0, 1]", false;
    return true;
}

void NPCAttack::OnEnable() {
    myTransform = transform();
    muzzleFlashTransform = muzzleFlash ? muzzleFlash->transform() : nullptr;
    AIComponent = GetComponent<AI>();
    FindPlayer();
    aSource = GetComponent<engine::AudioSource>();
    // Puts the last shot two intervals back: at 0.097 this is -0.194, so even at time 0 no
    // interval is running and the flash window is over.
    shootStartTime = -2.0f * fireRate;
    // A shot's ray crosses a handful of colliders; room for them up front keeps a fight's frames
    // free of allocations when one ray crosses more than any before it.
    hits.reserve(kShotHitsReserve);
}

// Leaves the references as they were when there is no camera control or it names no player, so it
// can be called again later.
void NPCAttack::FindPlayer() {
    CameraControl* cc = CameraControl::Find(*this);
    if (!cc || !cc->playerObj) return;
    playerObj = cc->playerObj;
    FPSWalker = FindInterfaceRef<PlayerView>(playerObj.Get());
    if (const FPSPlayer* player = playerObj->GetComponent<FPSPlayer>(); player && player->WeaponRoot())
        WeaponEffectsComponent = player->WeaponRoot()->GetComponent<WeaponEffects>();
}

bool NPCAttack::BurstTargetValid() const {
    const AI* ai = AIComponent.Get();
    return ai && ai->TargetIsAttackable();
}

void NPCAttack::Update() {
    const float now = engine::Time::time();
    // Cleared before the burst check below, so that Fire can shoot in the very frame the interval
    // ends.
    if (now - shootStartTime >= fireRate) shooting = false;
    // The first shot of a burst is the attack's own: `burstShots` more follow it.
    if (!doneShooting && shotsFired <= burstShots + randShotsAmt && BurstTargetValid()) {
        // Called on every frame of the burst; Fire itself holds back until the interval is over.
        // With burstShots 2 and no random extra, the count is 1 after the attack's own shot, the
        // passes at 1 and 2 fire, and 3 ends the burst: three shots in all.
        Fire();
        if (!randBurstState) {
            // Drawn once per burst and then kept, so the length of the burst does not change while
            // it runs.
            randShotsAmt = engine::Random::Range(0, randomShots);
            randBurstState = true;
        }
    } else {
        // Reached when the burst is spent or its target is lost, and on every idle frame. The
        // count must be back at 0 before the next Fire, or the next burst would be cut short.
        shotsFired = 0;
        doneShooting = true;
        randBurstState = false;
        randShotsAmt = 0;
    }
}

void NPCAttack::LateUpdate() {
    engine::MeshRenderer* flash = muzzleFlash.Get();
    if (!flash) return;
    // The flash lasts the first third of the interval, about 0.032 seconds at a fireRate of 0.097.
    if (engine::Time::time() - shootStartTime < fireRate * 0.33f) {
        // mFlashState is set by each shot and used up here, so one shot switches the flash on
        // once.
        if (mFlashState) {
            flash->SetEnabled(true);
            mFlashState = false;
        }
    } else if (flash->enabled()) {
        flash->SetEnabled(false);
    }
}

void NPCAttack::Fire() {
    const float now = engine::Time::time();
    if (shooting) {
        // Matters when Fire is called before this component's Update in a frame: the flag is
        // cleared, but the shot waits for the next call.
        if (now - shootStartTime >= fireRate) shooting = false;
        return;
    }
    OneShot();
    // The interval starts even if OneShot returned early for want of an AI. It is written after
    // OneShot, whose last step may enable the component, because OnEnable writes this field as
    // well.
    shootStartTime = now;
    shooting = true;
    doneShooting = false;
}

void NPCAttack::OneShot() {
    AI* ai = AIComponent ? AIComponent.Get() : GetComponent<AI>();
    if (!ai) return;
    // An NPC enabled before the player in a load finds it at its first shot.
    if (!playerObj) FindPlayer();
    engine::Transform* self = transform();
    const engine::Vector3 myPos = self->position();

    targetPos = ai->LastVisibleTargetPosition();
    // Within 2.5 units the aim is exact. Farther away each axis is scattered by up to inaccuracy,
    // and a player who stands is aimed at higher by the target's eye height, while a crouched or
    // prone one is not.
    if (engine::Math::Distance(myPos, targetPos) > 2.5f) {
        targetPos += engine::Vector3(engine::Random::Range(-inaccuracy, inaccuracy),
                                     engine::Random::Range(-inaccuracy, inaccuracy),
                                     engine::Random::Range(-inaccuracy, inaccuracy));
        const PlayerView* walker = FPSWalker.Get();
        if (!ai->TargetNpc() && walker && !walker->Crouched() && !walker->Prone() && playerObj)
            targetPos += playerObj->transform()->up() * ai->TargetEyeHeight();
    }
    rayOrigin = myPos + engine::Vector3(0.0f, ai->perception.eyeHeight, 0.0f);
    targetDir = engine::Math::Normalized(targetPos - rayOrigin);
    // The ray ends at the aim point, so it does not reach anything behind it.
    const float length = engine::Math::Distance(rayOrigin, targetPos);

    engine::Physics::RaycastAll(rayOrigin, targetDir, hits, length, ai->SearchMask(),
                                engine::QueryTriggerInteraction::Ignore);
    const engine::RaycastHit* first = nullptr;
    for (const engine::RaycastHit& hit : hits) {
        const engine::Transform* t = hit.transform();
        // The ray starts inside the NPC's own space, so its own colliders are passed over. The
        // loop compares no distances: the order of hits decides which object is struck.
        if (t && !t->IsChildOf(self)) {
            first = &hit;
            break;
        }
    }
    if (first) {
        hitObject = first->gameObject();
        // Kinematic bodies are left alone. The push is divided by a hundred fixed steps: a force
        // of 20 at a step of 0.02 seconds becomes 20 / 2 = 10.
        if (engine::Rigidbody* body = first->rigidbody.Get(); body && !body->isKinematic())
            body->AddForceAtPosition(targetDir * force / (engine::Time::fixedDeltaTime() * 100.0f),
                                     first->point);
        if (engine::Collider* collider = first->collider.Get()) HitCollider(collider, *first);
    }

    if (engine::AudioSource* source =
            aSource ? aSource.Get() : (aSource = GetComponent<engine::AudioSource>()).Get();
        source && !firesnd.empty()) {
        source->clip = firesnd;
        source->pitch = engine::Random::Range(fireFxRandPitch, 1.0f);
        // Dividing by the source's volume cancels it out: at volume 0.5 the scale is 1.6, and the
        // product is 0.8 again. A volume of 0 is skipped to avoid dividing by zero.
        if (source->volume > 0.0f) source->PlayOneShot(firesnd, 0.8f / source->volume);
    }
    // A miss counts as well, otherwise a burst that hits nothing would not end by its count.
    ++shotsFired;
    mFlashState = true;
    // Fire can be called while the component is disabled; it has to be enabled for Update and
    // LateUpdate to carry on the burst and end the flash.
    if (!enabled()) SetEnabled(true);
}

void NPCAttack::HitCollider(engine::Collider* collider, const engine::RaycastHit& hit) {
    engine::GameObject* go = collider->gameObject();
    const int layer = go->layer();
    // Hits on the player or the lean collider leave no impact effect.
    if (layer != kPlayerLayer && layer != kLeanLayer)
        if (WeaponEffects* effects = WeaponEffectsComponent.Get())
            effects->ImpactEffects(collider, hit.point, true, isMeleeAttack, hit.normal);
    // Rolled once per hit between damage and twice that, so 10 gives 10 to 20, and each receiver
    // below gets the same amount.
    damageAmt = engine::Random::Range(damage, 2.0f * damage);
    engine::Transform* self = transform();

    switch (layer) {
        case kPlayerLayer: {
            FPSPlayer* player = go->GetComponent<FPSPlayer>();
            // The collider struck may sit on an object without FPSPlayer, so the known player is
            // used instead.
            if (!player && playerObj) player = playerObj->GetComponent<FPSPlayer>();
            if (player) {
                if (InputControl* input = player->Input())
                    input->NudgeStrafe(engine::Random::Range(-0.3f, 0.3f));
                player->ApplyDamage(damageAmt, self, isMeleeAttack);
            }
            if (auto* lean = go->GetComponent<LeanColliderDamage>()) lean->ApplyDamage(damageAmt);
            break;
        }
        // No fallback to playerObj here: a LeanColliderDamage on the object finds the player
        // itself, and using both would hurt the player twice.
        case kLeanLayer:
            if (auto* player = go->GetComponent<FPSPlayer>())
                player->ApplyDamage(damageAmt, self, isMeleeAttack);
            if (auto* lean = go->GetComponent<LeanColliderDamage>()) lean->ApplyDamage(damageAmt);
            break;
        // The hit goes in as not the player's, so a part adds no multiplier and counts no
        // headshot. The zero vector means no attack direction is given.
        case kNpcLayer:
            if (auto* body = go->GetComponent<CharacterDamage>())
                body->ApplyDamage(damageAmt, engine::Vector3(0.0f), self->position(), self, false, false,
                                  nullptr, 0.0f);
            if (auto* part = go->GetComponent<LocationDamage>())
                part->ApplyDamage(damageAmt, engine::Vector3(0.0f), self->position(), self, false, false);
            break;
        case kWorldLayer: {
            DamageWorldObject(go, damageAmt);
            break;
        }
        // Other layers get no damage, just the impact effect above and the push already given in
        // OneShot.
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------

CS_DEFINE_TYPE(LeanColliderDamage, engine::Behaviour)
void LeanColliderDamage::Reflect(engine::TypeBuilder<LeanColliderDamage>& t) {
    t.Method("ApplyDamage", &LeanColliderDamage::ApplyDamage);
}

void LeanColliderDamage::Awake() {
    FindPlayer();
}

void LeanColliderDamage::FindPlayer() {
    if (CameraControl* cc = CameraControl::Find(*this); cc && cc->playerObj)
        FPSPlayerComponent = cc->playerObj->GetComponent<FPSPlayer>();
}

void LeanColliderDamage::ApplyDamage(float damage) {
    // The lean collider wakes with the player's body, before the camera that names the player.
    if (!FPSPlayerComponent) FindPlayer();
    // The player gets no attacker and no melee flag by this route, since ApplyDamage receives only
    // an amount. If no player can be found, the hit is dropped.
    if (FPSPlayer* player = FPSPlayerComponent.Get()) player->ApplyDamage(damage, nullptr, false);
}

}  // namespace game
