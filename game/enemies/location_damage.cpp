// LocationDamage: see location_damage.h.
#include "game/enemies/location_damage.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/common/events.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/pool/play_audio_at_pos.h"

namespace game {

// Passes the hits on one body part of an NPC to the CharacterDamage shared by the whole NPC. Shots
// and blasts enter through TakeShot and TakeBlast and meet in ApplyDamage, which finds the body
// through AIComponent, applies the damage and only then reads the remaining hit points to decide
// on the head-kill effects. Without an AI or a body the hit is dropped with a warning. Collisions
// take a separate path, which switches off contact with the parts of NPCs whose AI is disabled.
CS_DEFINE_TYPE(LocationDamage, engine::Behaviour)
void LocationDamage::Reflect(engine::TypeBuilder<LocationDamage>& t) {
    t.Field("AIComponent", &LocationDamage::AIComponent)
        .Field("damageMultiplier", &LocationDamage::damageMultiplier)
        .Field("damageForce", &LocationDamage::damageForce)
        .Field("headShot", &LocationDamage::headShot)
        .Field("sloMoKillChance", &LocationDamage::sloMoKillChance)
        .Field("sloMoTime", &LocationDamage::sloMoTime);
}

bool LocationDamage::Validate(std::string& error) const {
    if (damageMultiplier < 0.0f) return error = "damageMultiplier must not be negative", false;
    if (sloMoKillChance < 0.0f || sloMoKillChance > 1.0f)
        return error = "sloMoKillChance must lie in [0, 1]", false;
    if (sloMoTime < 0.0f) return error = "sloMoTime must not be negative", false;
    return true;
}

// Clearing headShotState lets a part that is enabled again play its head-kill sound once more.
void LocationDamage::OnEnable() {
    myTransform = transform();
    thisRigidBody = GetComponent<engine::Rigidbody>();
    headShotState = false;
}

void LocationDamage::ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                                 engine::Transform* attacker, bool isPlayer, bool isExplosion) {
    engine::Log::Info("hittttt");
    AI* ai = AIComponent.Get();
    CharacterDamage* body = ai ? ai->Damage() : nullptr;
    // The AI may hold no body yet, so its own object is searched before the hit is given up.
    if (ai && !body) body = ai->GetComponent<CharacterDamage>();
    if (!ai || !body) {
        engine::Log::Warning(
            "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script "
            "component, "
            "please set reference in inspector.");
        return;
    }
    // Only the player's hits count the part's multiplier and its headshot.
    body->ApplyDamage(isPlayer ? damage * damageMultiplier : damage, attackDir, attackerPos, attacker,
                      isPlayer, isExplosion, thisRigidBody.Get(), damageForce);
    if (!isPlayer || headShot.empty()) return;
    engine::Log::Info("only headshot detected");
    // The event carries the damage before scaling: a hit of 20 on a part with multiplier 3 takes
    // the body 60 but is reported as 20.
    Events().damageDealt.Publish(DamageDealt{gameObject(), damage, false, true});
    const engine::Vector3 partPos = transform()->position();
    // The hit points are read after the body took this hit, so a killing shot counts at once. The
    // range is measured from the attacker to this part.
    if (!headShotState && body->HitPoints() <= 0.0f && !isExplosion &&
        engine::Math::Distance(attackerPos, partPos) <= kHeadShotSoundRange) {
        PlayAudioAtPos::PlayClipAt(headShot, partPos, 0.6f, 0.0f, 1.0f, 1.0f, 500.0f);
        // Rolled inside the once-only branch, so a head gets one chance of slow motion; a chance
        // of 0 can never pass.
        if (engine::Random::value() < sloMoKillChance) body->StartBulletTime(sloMoTime);
        headShotState = true;
    }
}

// A blast has no single direction, hence the zero vector. It goes in as not the player's, so
// neither the multiplier nor the headshot branch applies.
void LocationDamage::TakeBlast(const Blast& blast) {
    ApplyDamage(blast.amount, engine::Vector3(0.0f), blast.centre, blast.source, false, true);
}

InterfaceRef<NpcUnderRay> LocationDamage::PartOwner() const {
    return InterfaceRef<NpcUnderRay>(AIComponent);
}

// Returns true even when ApplyDamage dropped the hit. The "Head" tag only affects the log;
// headShot decides what counts as a headshot.
bool LocationDamage::TakeShot(const PlayerShot& shot) {
    engine::Log::Info("hiiit WB");
    ApplyDamage(shot.amount, shot.direction, shot.from, shot.attacker, true, false);
    if (gameObject()->CompareTag("Head")) engine::Log::Info("##headshot");
    return true;
}

void LocationDamage::OnCollisionEnter(const engine::Collision& collision) {
    // A living NPC does not stumble over corpses: its parts stop colliding with a dead NPC's parts.
    const AI* ai = AIComponent.Get();
    if (!ai || !ai->enabled() || !collision.collider) return;
    const auto* otherPart = collision.collider->GetComponent<LocationDamage>();
    const AI* otherAi = otherPart ? otherPart->AIComponent.Get() : nullptr;
    // An enabled AI on the other side ends it here, which also covers two parts of the same living
    // NPC.
    if (!otherAi || otherAi->enabled()) return;
    // The contact names the collider that really touched, which matters when the object carries
    // several; the component lookup is the fallback when there is no contact.
    engine::Collider* mine = !collision.contacts.empty() && collision.contacts[0].thisCollider
                                 ? collision.contacts[0].thisCollider
                                 : GetComponent<engine::Collider>();
    if (mine) engine::Physics::IgnoreCollision(mine, collision.collider, true);
}

}  // namespace game
