// MineExplosion: settling on the ground, the two ways of setting it off, the blast and the removal.
#include "game/world/mine_explosion.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "game/common/layers.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/location_damage.h"
#include "game/player/fps_player.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_effects.h"
#include "game/weapons/world_damage.h"
#include "game/world/world_links.h"

namespace game {

namespace {
constexpr float kSettleRay = 2.0f;
// The blast gathers targets out to this multiple of `radius`: a radius of 4 reaches 6.
constexpr float kReachFactor = 1.5f;
constexpr float kUpwardModifier = 3.0f;
constexpr float kBangPitchLow = 0.75f;
constexpr float kRemovalCheck = 0.5f;
using engine::QueryTriggerInteraction;
}  // namespace

// One type plays two parts: the mine itself, and a child object with `isRadiusCollider` set, whose
// sphere senses what comes near. The child only sets the mine off; the sounds, the blast and the
// removal run on the mine.
CS_DEFINE_TYPE(MineExplosion, engine::Behaviour)
void MineExplosion::Reflect(engine::TypeBuilder<MineExplosion>& t) {
    t.Field("explosionDamage", &MineExplosion::explosionDamage)
        .Field("damageDelay", &MineExplosion::damageDelay)
        .Field("blastForce", &MineExplosion::blastForce)
        .Field("explosionFX", &MineExplosion::explosionFX)
        .Field("beepFx", &MineExplosion::beepFx)
        .Field("isRadiusCollider", &MineExplosion::isRadiusCollider)
        .Field("blastMask", &MineExplosion::blastMask)
        .Field("initPosMask", &MineExplosion::initPosMask)
        .Field("radius", &MineExplosion::radius)
        .Field("triggered", &MineExplosion::triggered)
        .Field("detonated", &MineExplosion::detonated)
        .Field("audioPlayed", &MineExplosion::audioPlayed)
        .Method("ApplyDamage", &MineExplosion::ApplyDamage);
}

// Looks at direct children only and stops at the first one marked as the radius collider. The
// result is null when there is no such child or it carries no sphere, so callers must check it.
engine::SphereCollider* MineExplosion::ProximitySphere() const {
    for (engine::Transform* child : transform()->children())
        if (auto* trigger = child->gameObject()->GetComponent<MineExplosion>();
            trigger && trigger->isRadiusCollider)
            return child->gameObject()->GetComponent<engine::SphereCollider>();
    return nullptr;
}

void MineExplosion::Start() {
    const PlayerLinks player = FindPlayer();
    if (player.weapons) WeaponEffectsComponent = player.weapons->gameObject()->GetComponent<WeaponEffects>();
    if (isRadiusCollider) return;
    // The proximity sphere's size replaces the `radius` field, so the sensing range and the blast
    // follow one value. Without a sphere the field keeps its own.
    if (engine::SphereCollider* sphere = ProximitySphere()) radius = sphere->radius();
    engine::RaycastHit hit;
    engine::Transform* t = transform();
    // The ray goes along the mine's own down direction, so a mine placed on a slope or wall
    // settles on that surface. When nothing is hit within the ray's length, it stays where it was
    // placed.
    if (engine::Physics::Raycast(t->position(), -t->up(), hit, kSettleRay, initPosMask,
                                 QueryTriggerInteraction::Ignore)) {
        // The turn from the old up to the surface normal is applied on top of the present
        // rotation, which tilts the mine onto the surface but keeps its heading.
        t->SetRotation(engine::Math::FromToRotation(t->up(), hit.normal) * t->rotation());
        t->SetPosition(hit.point);
    }
}

void MineExplosion::OnTriggerEnter(engine::Collider* other) {
    // Other trigger volumes are ignored, so overlapping zones do not set the mine off.
    if (!isRadiusCollider || detonated || other->isTrigger()) return;
    const int layer = other->gameObject()->layer();
    // Fixed scenery has neither of these layers nor a body, so the ground under the mine does not
    // count as someone coming near.
    if (layer != Layers::kPlayer && layer != Layers::kNpcPart && !other->attachedRigidbody()) return;
    engine::Transform* parent = transform()->parent();
    MineExplosion* mine = parent ? parent->gameObject()->GetComponent<MineExplosion>() : nullptr;
    if (!mine) return;
    // Both objects are marked: the child's flag stops a second entry, and the mine's makes
    // ApplyDamage ignore shots during the beep. `triggered` has to be set before Detonate starts,
    // since it chooses the order there.
    detonated = true;
    mine->triggered = true;
    mine->detonated = true;
    if (auto* sphere = gameObject()->GetComponent<engine::SphereCollider>()) sphere->SetEnabled(false);
    // Started on the mine, not on this child, because Detonate uses the mine's own sound source,
    // mesh and collider.
    mine->StartRoutine("Detonate", mine->Detonate());
}

void MineExplosion::ApplyDamage(float /*damage*/) {
    // The amount does not matter: any hit sets the mine off, and only once. Two mines within reach
    // of each other therefore cannot keep setting each other off.
    if (isRadiusCollider || detonated) return;
    detonated = true;
    if (engine::SphereCollider* sphere = ProximitySphere()) sphere->SetEnabled(false);
    StartRoutine("Detonate", Detonate());
    StartRoutine("RemoveWhenSilent", RemoveWhenSilent());
}

void MineExplosion::Bang() {
    if (WeaponEffects* effects = WeaponEffectsComponent.Get())
        effects->ExplosionEffect(transform()->position());
    // Only the mesh is hidden. The object has to stay for its sound, and its collider for the line
    // test in Blast.
    if (auto* mesh = gameObject()->GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
    if (auto* source = gameObject()->GetComponent<engine::AudioSource>(); source && !explosionFX.empty()) {
        const float scale = engine::Time::timeScale();
        source->clip = explosionFX;
        source->pitch = engine::Random::Range(kBangPitchLow * scale, scale);
        source->Play();
    }
    // Set even when there was no sound to play; otherwise RemoveWhenSilent would wait for ever.
    audioPlayed = true;
}

engine::Routine MineExplosion::Detonate() {
    // A mine set off by nearness beeps, waits `damageDelay`, then bangs and hurts together. A mine
    // that was hit bangs at once and hurts after the delay, so a chain runs outwards: with a delay
    // of 0.2, a shot at 0 blasts at 0.2, and the neighbour it hits bangs then and blasts at 0.4.
    if (triggered) {
        if (auto* source = gameObject()->GetComponent<engine::AudioSource>(); source && !beepFx.empty()) {
            source->clip = beepFx;
            source->pitch = 1.0f;
            source->Play();
        }
        co_await engine::Seconds(damageDelay);
        Bang();
        Blast();
    } else {
        Bang();
        co_await engine::Seconds(damageDelay);
        Blast();
    }
}

void MineExplosion::HitTarget(engine::Collider* target) {
    engine::GameObject* go = target->gameObject();
    const engine::Vector3 centre = transform()->position();
    switch (go->layer()) {
        case Layers::kNpcPart:
            if (auto* body = go->GetComponent<CharacterDamage>())
                body->ApplyDamage(explosionDamage, engine::Vector3(0.0f), centre, nullptr, false, true,
                                  nullptr, 0.0f);
            if (auto* part = go->GetComponent<LocationDamage>())
                part->ApplyDamage(explosionDamage, engine::Vector3(0.0f), centre, nullptr, false, true);
            break;
        case Layers::kPlayer:
            if (auto* vitals = go->GetComponent<FPSPlayer>())
                vitals->ApplyDamage(explosionDamage, nullptr, false);
            break;
        case Layers::kWorld:
        case Layers::kBreakable:
            BlastWorldObject(go, explosionDamage);
            break;
        default:
            break;
    }
    // The push comes on top of any damage and whatever the layer. Scaling by mass cancels the
    // body's weight in the impulse: a force of 5 on a mass of 10 gives 50, which is again a speed
    // change of 5 before distance is counted.
    if (engine::Rigidbody* body = target->attachedRigidbody())
        body->AddExplosionForce(blastForce * body->mass(), centre, radius, kUpwardModifier,
                                engine::ForceMode::Impulse);
}

void MineExplosion::Blast() {
    const engine::Vector3 centre = transform()->position();
    engine::Physics::OverlapSphere(centre, kReachFactor * radius, inReach_, blastMask,
                                   QueryTriggerInteraction::Ignore);
    engine::Collider* own = gameObject()->GetComponent<engine::Collider>();
    // A target set off in turn (a chained mine) blasts after its own delay, never inside this loop.
    for (engine::Collider* target : inReach_) {
        engine::GameObject* go = target->gameObject();
        if (go == gameObject()) continue;
        engine::RaycastHit hit;
        // The line runs from the target to the mine and must meet the mine's own object first, so
        // a wall in between shields the target. This needs the mine's collider switched on and its
        // layer in `blastMask`.
        const bool reached = engine::Physics::Linecast(go->transform()->position(), centre, hit, blastMask,
                                                       QueryTriggerInteraction::Ignore) &&
                             hit.collider && hit.collider->gameObject() == gameObject();
        if (reached) HitTarget(target);
    }
    // Switched off only after the loop, because each line test above has to hit this collider.
    if (own) own->SetEnabled(false);
}

engine::Routine MineExplosion::RemoveWhenSilent() {
    for (;;) {
        const auto* source = gameObject()->GetComponent<engine::AudioSource>();
        // `audioPlayed` tells the silence before the bang from the silence after it. A mine with
        // no sound source passes as soon as the bang has happened.
        if (audioPlayed && !(source && source->isPlaying())) break;
        co_await engine::Seconds(kRemovalCheck);
    }
    // Pooled objects stuck to the mine are let go first, so that they are not destroyed along with
    // it.
    FreePooledObjects(gameObject());
    engine::Destroy(gameObject());
}

}  // namespace game
