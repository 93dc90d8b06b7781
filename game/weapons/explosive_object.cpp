// ExplosiveObject: its description for the content and scripts, going off, the blast and the end.
#include "game/weapons/explosive_object.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/render.h"
#include "game/common/blast_target.h"
#include "game/common/layers.h"
#include "game/player/fps_player.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/fade_out_decals.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_effects.h"
#include "game/weapons/world_damage.h"

namespace game {

namespace {
// Blasts lift what they push.
constexpr float kUpwardsModifier = 3.0f;
// How often a finished explosion checks whether its sound is over.
constexpr float kSoundCheckInterval = 0.2f;
// Damage below this is not dealt (the push still is).
constexpr float kLeastDamage = 1.0f;
// Explode draws the pitch between this share of the time scale and the full time scale, so
// repeated blasts do not sound alike.
constexpr float kLowestPitch = 0.75f;
// Room kept for what one blast reaches, so that blasts do not allocate.
constexpr size_t kReachReserve = 256;
}  // namespace

CS_DEFINE_TYPE(ExplosiveObject, engine::Behaviour)
void ExplosiveObject::Reflect(engine::TypeBuilder<ExplosiveObject>& t) {
    t.Field("hitPoints", &ExplosiveObject::hitPoints)
        .Field("explosionDamage", &ExplosiveObject::explosionDamage)
        .Field("damageDelay", &ExplosiveObject::damageDelay)
        .Field("blastForce", &ExplosiveObject::blastForce)
        .Field("radius", &ExplosiveObject::radius)
        .Field("blastMask", &ExplosiveObject::blastMask)
        .Field("obstructionMask", &ExplosiveObject::obstructionMask)
        .Field("objectPoolIndex", &ExplosiveObject::objectPoolIndex)
        .Field("detonated", &ExplosiveObject::detonated)
        .Field("audioPlayed", &ExplosiveObject::audioPlayed)
        .Method("ApplyDamage", &ExplosiveObject::ApplyDamage)
        .Method("ResetExplosiveObject", &ExplosiveObject::ResetExplosiveObject);
}

// Stops at the first bad value, so `error` names one field at a time. The finite test comes first
// because an infinity would pass the comparison with 0.
bool ExplosiveObject::Validate(std::string& error) const {
    struct Check {
        const char* name;
        float value;
        bool zeroAllowed;
    };
    // A zero radius reaches nothing and a zero-point explosive would go off at the first touch of
    // anything; negative or non-finite values would heal, pull, or wait for ever.
    const Check checks[] = {
        {"hitPoints", hitPoints, false},          {"radius", radius, false},
        {"explosionDamage", explosionDamage, true}, {"damageDelay", damageDelay, true},
        {"blastForce", blastForce, true},
    };
    for (const Check& c : checks) {
        const bool ok = std::isfinite(c.value) && (c.zeroAllowed ? c.value >= 0.0f : c.value > 0.0f);
        if (!ok) {
            error = engine::Log::Concat("\"", c.name, "\" must be ", c.zeroAllowed ? "0 or more" : "more than 0",
                                        ", got ", c.value);
            return false;
        }
    }
    return true;
}

// Remembers the designer's hit points before any damage, since ResetExplosiveObject restores from
// this copy. The renderers are gathered here once, children that are switched off included,
// because Explode hides and ResetExplosiveObject shows the same list.
void ExplosiveObject::Awake() {
    initialHitPoints = hitPoints;
    aSource = gameObject()->GetComponent<engine::AudioSource>();
    std::vector<engine::MeshRenderer*> found;
    gameObject()->GetComponentsInChildren(found, true);
    renderers_.assign(found.begin(), found.end());
    inReach_.reserve(kReachReserve);
    cover_.reserve(kReachReserve);
}

void ExplosiveObject::Start() {
    Effects();
}

// Looks the effects up on first use and keeps them. When the kept reference is empty the search
// runs again, so an inventory that appears later is still found. The result may be null, and
// callers must check it.
WeaponEffects* ExplosiveObject::Effects() {
    if (WeaponEffects* fx = WeaponEffectsComponent.Get()) return fx;
    // The shared effects sit on the weapon root beside the player's inventory.
    PlayerWeapons* inventory = PlayerWeapons::instance.Get();
    WeaponEffectsComponent = inventory ? inventory->GetComponent<WeaponEffects>() : nullptr;
    return WeaponEffectsComponent.Get();
}

// With 100 hit points, a first hit of 60 leaves 40 and nothing happens; a second leaves -20 and
// starts the detonation. Later hits still lower the number but return at the `detonated` test.
void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (hitPoints > 0.0f || detonated) return;
    // Set before the routine starts, so that further damage during `damageDelay` cannot start a
    // second detonation.
    detonated = true;
    StartRoutine("Detonate", Detonate());
}

void ExplosiveObject::ResetExplosiveObject() {
    hitPoints = initialHitPoints;
    detonated = false;
    audioPlayed = false;
    for (const auto& r : renderers_)
        if (engine::MeshRenderer* mesh = r.Get()) mesh->SetEnabled(true);
}

// Explode must come before the wait for the sound: it sets `audioPlayed`, and DetectDestroyed
// loops until that is true.
engine::Routine ExplosiveObject::Detonate() {
    co_await engine::Seconds(damageDelay);
    Explode();
    co_await DetectDestroyed();
}

// Damage and push are worked out separately for each collider in reach. Cover cancels both, while
// a target too far out for damage is still pushed.
void ExplosiveObject::Explode() {
    const engine::Vector3 centre = transform()->position();
    if (WeaponEffects* fx = Effects()) fx->ExplosionEffect(centre);
    for (const auto& r : renderers_)
        if (engine::MeshRenderer* mesh = r.Get()) mesh->SetEnabled(false);
    if (engine::AudioSource* source = aSource.Get()) {
        // The pitch follows the time scale so that slow motion slows the sound too: at a scale of
        // 0.5 it lies between 0.375 and 0.5.
        const float scale = engine::Time::timeScale();
        source->pitch = engine::Random::Range(kLowestPitch * scale, scale);
        source->Play();
    }
    // Set even when there is no audio source; otherwise DetectDestroyed would wait for ever and
    // the object would never be recycled or destroyed.
    audioPlayed = true;

    engine::Physics::OverlapSphere(centre, radius, inReach_, blastMask, engine::QueryTriggerInteraction::Ignore);
    for (engine::Collider* collider : inReach_) {
        engine::GameObject* target = collider->gameObject();
        // The explosive's own collider lies inside the sphere, so it has to be passed over.
        if (target == gameObject()) continue;
        const engine::Vector3 at = target->transform()->position();
        if (Shielded(at, target)) continue;
        // Measured to the object's position, not to the nearest point of its collider. A large
        // object can overlap the sphere while its position lies beyond `radius`; the clamp below
        // then gives it 0 damage.
        const float d = engine::Math::Distance(centre, at);
        // Linear fall-off: with 200 damage and a radius of 7, a target at 3.5 gets 200 * (1 - 0.5)
        // = 100. Validate keeps `radius` above 0, which this division relies on.
        explosionDamageAmt = explosionDamage * engine::Math::Clamp01(1.0f - d / radius);
        if (explosionDamageAmt >= kLeastDamage) DamageTarget(target, explosionDamageAmt);
        // Multiplying by the mass cancels the mass in the impulse, so light and heavy bodies gain
        // the same speed at the same distance. With a force of 15, a body of mass 2 gets 30.
        if (engine::Rigidbody* body = target->GetComponent<engine::Rigidbody>())
            body->AddExplosionForce(blastForce * body->mass(), centre, radius, kUpwardsModifier,
                                    engine::ForceMode::Impulse);
    }
    // What is left of a placed explosive no longer stops anything.
    if (objectPoolIndex == 0)
        if (engine::Collider* own = gameObject()->GetComponent<engine::Collider>()) own->SetEnabled(false);
}

// Casts from the target toward the centre and looks through all hits, because the first one may be
// the target or the explosive, which do not count. `cover_` is overwritten by each call.
bool ExplosiveObject::Shielded(engine::Vector3 from, const engine::GameObject* target) {
    const engine::Vector3 centre = transform()->position();
    const engine::Vector3 line = centre - from;
    const float length = engine::Math::Distance(centre, from);
    // At the same point there is no direction to cast along and no room for cover.
    if (length <= 0.0f) return false;
    engine::Physics::RaycastAll(from, line, cover_, length, obstructionMask, engine::QueryTriggerInteraction::Ignore);
    for (const engine::RaycastHit& hit : cover_) {
        const engine::GameObject* go = hit.gameObject();
        if (go && go != target && go != gameObject()) return true;
    }
    return false;
}

// The target's layer decides how damage is delivered. Objects on other layers take none here,
// though Explode still pushes them.
void ExplosiveObject::DamageTarget(engine::GameObject* target, float amount) {
    switch (target->layer()) {
        case Layers::kNpcPart: {
            const Blast blast{amount, transform()->position(), transform()};
            // BlastTarget is reached by a cast over the components, so each component on the part
            // that implements it receives the blast.
            for (const auto& c : target->components())
                if (auto* hurt = dynamic_cast<BlastTarget*>(c.get())) hurt->TakeBlast(blast);
            break;
        }
        case Layers::kWorld:
            BlastWorldObject(target, amount);
            break;
        case Layers::kPlayer:
            if (FPSPlayer* player = target->GetComponent<FPSPlayer>()) player->ApplyDamage(amount, nullptr, false);
            break;
        default:
            break;
    }
}

// Polls until the sound has ended, then recycles or destroys the object. Without an audio source
// the first check already ends the loop.
engine::Routine ExplosiveObject::DetectDestroyed() {
    for (;;) {
        const engine::AudioSource* source = aSource.Get();
        if (audioPlayed && !(source && source->isPlaying())) break;
        co_await engine::Seconds(kSoundCheckInterval);
    }
    if (objectPoolIndex != 0) {
        // Reset before the object is handed back, so that the pool holds a grenade that is whole,
        // visible and able to go off again.
        ResetExplosiveObject();
        if (MirrObjectPool* pool = MirrObjectPool::instance.Get()) pool->RecyclePooledObj(objectPoolIndex, gameObject());
        co_return;
    }
    // Marks and arrows hang below this object and would be destroyed along with it, so both have
    // to be detached before Destroy.
    FadeOutDecals::ReleaseMarksUnder(transform());
    ArrowObject::ReleaseStuckIn(gameObject());
    engine::Destroy(gameObject());
}

}  // namespace game
