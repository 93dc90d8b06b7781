// The volumes that hurt: damage zones, instant death and the elevator's crush.
#include "game/world/hazard_volumes.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/common/layers.h"
#include "game/enemies/character_damage.h"
#include "game/player/fps_player.h"
#include "game/world/world_links.h"

namespace game {

namespace {
// Enough to kill at any health.
float Lethal(const FPSPlayer& vitals) {
    // One more than the maximum, so full health is covered too: a maximum of 100 gives 101.
    return vitals.MaximumHitPoints() + 1.0f;
}
constexpr float kCrushRearm = 1.0f;
}  // namespace

CS_DEFINE_TYPE(DamageZone, engine::Behaviour)
void DamageZone::Reflect(engine::TypeBuilder<DamageZone>& t) {
    t.Field("damage", &DamageZone::damage)
        .Field("delay", &DamageZone::delay)
        .Field("damageTime", &DamageZone::damageTime);
}

bool DamageZone::Validate(std::string& error) const {
    // A delay of 0 is allowed and hurts at every later time step spent inside.
    if (delay >= 0.0f) return true;
    error = engine::Log::Concat("\"delay\" must be 0 or more, got ", delay);
    return false;
}

void DamageZone::Start() {
    FPSPlayerComponent = FindPlayer().vitals;
}

void DamageZone::OnTriggerStay(engine::Collider* other) {
    engine::GameObject* go = other->gameObject();
    // The comparison is strict: with a delay of 1.75, damage at 10.0 sets the timer to 11.75, and
    // the next call later than that hurts again.
    if (go->CompareTag("Player") && damageTime < engine::Time::time()) {
        FPSPlayer* vitals = FPSPlayerComponent.Get();
        // Without the link from Start, the vitals are looked for on the object that entered.
        if (!vitals) vitals = go->GetComponent<FPSPlayer>();
        if (vitals) vitals->ApplyDamage(damage, nullptr, false);
        damageTime = engine::Time::time() + delay;
    }
    // The timer is read again here: when the player's branch has just moved it on, an NPC inside
    // waits for the next turn. A part without CharacterDamage leaves the timer as it was, so it
    // cannot use up another's turn.
    if (go->layer() == Layers::kNpcPart && damageTime < engine::Time::time())
        if (CharacterDamage* npc = go->GetComponent<CharacterDamage>()) {
            npc->ApplyDamage(damage, engine::Vector3(0.0f), transform()->position(), nullptr, false, false,
                             nullptr, 0.0f);
            damageTime = engine::Time::time() + delay;
        }
}

CS_DEFINE_TYPE(InstantDeathCollider, engine::Behaviour)
void InstantDeathCollider::Reflect(engine::TypeBuilder<InstantDeathCollider>&) {}

void InstantDeathCollider::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other->gameObject();
    if (go->CompareTag("Player")) {
        if (FPSPlayer* vitals = go->GetComponent<FPSPlayer>())
            vitals->ApplyDamage(Lethal(*vitals), nullptr, false);
    } else if (other->attachedRigidbody()) {
        // Switched off, not destroyed. Colliders without a body, such as fixed scenery, are left
        // alone.
        go->SetActive(false);
    }
}

CS_DEFINE_TYPE(ElevatorCrushCollider, engine::Behaviour)
void ElevatorCrushCollider::Reflect(engine::TypeBuilder<ElevatorCrushCollider>& t) {
    t.Field("squishSnd", &ElevatorCrushCollider::squishSnd)
        .Field("fxPlayed", &ElevatorCrushCollider::fxPlayed)
        .Field("crushTime", &ElevatorCrushCollider::crushTime);
}

void ElevatorCrushCollider::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other->gameObject();
    // While `fxPlayed` is set, entering again neither hurts the player nor plays the sound.
    if (!go->CompareTag("Player") || fxPlayed) return;
    FPSPlayer* vitals = go->GetComponent<FPSPlayer>();
    if (!vitals) return;
    vitals->ApplyDamage(Lethal(*vitals), nullptr, false);
    PlayPickupSound(squishSnd, go->transform()->position());
    // Start of the re-arm time that OnTriggerExit measures.
    crushTime = engine::Time::time();
    fxPlayed = true;
}

void ElevatorCrushCollider::OnTriggerExit(engine::Collider* other) {
    // After a crush at 20.0, leaving at 20.6 keeps the volume spent and leaving at 21.5 re-arms
    // it. An exit that comes too early is not remembered: the player has to enter and leave once
    // more.
    if (other->gameObject()->CompareTag("Player") && engine::Time::time() - crushTime > kCrushRearm)
        fxPlayed = false;
}

}  // namespace game
