// Ladders and ledges: the walker's climbing flags while the player is inside, the jump block on
// stepping off, and the one-shot ledge lift.
#include "game/world/climbing.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/world/world_links.h"

namespace game {

namespace {

// Off the ladder the next jump waits this long, on top of the walker's anti-bunny-hop delay.
constexpr float kLadderJumpBlock = 0.25f;
// Below this much forward input a held crouch control stands the climber up.
constexpr float kIdleClimbInput = 0.1f;

// The walker of the player's collider `other`, or null for anything else.
FPSRigidBodyWalker* PlayerWalker(engine::Collider* other, const engine::Ref<FPSRigidBodyWalker>& found) {
    engine::GameObject* go = other->gameObject();
    if (!go->CompareTag("Player")) return nullptr;
    if (FPSRigidBodyWalker* walker = found.Get()) return walker;
    return go->GetComponentInParent<FPSRigidBodyWalker>();
}

}  // namespace

CS_DEFINE_TYPE(Ladder, engine::Behaviour)
void Ladder::Reflect(engine::TypeBuilder<Ladder>& t) {
    t.Field("playClimbingAudio", &Ladder::playClimbingAudio);
}

void Ladder::Start() {
    const PlayerLinks player = FindPlayer();
    FPSWalkerComponent = player.walker;
    if (player.walker) InputComponent = player.walker->InputComponent;
}

void Ladder::OnTriggerStay(engine::Collider* other) {
    FPSRigidBodyWalker* walker = PlayerWalker(other, FPSWalkerComponent);
    if (!walker) return;
    walker->HoldClimb(!playClimbingAudio);
    const InputControl* input = InputComponent ? InputComponent.Get() : walker->InputComponent.Get();
    if (input && std::fabs(walker->speeds.inputY) < kIdleClimbInput && input->crouchHold)
        walker->ReleaseCrouch();
}

void Ladder::OnTriggerExit(engine::Collider* other) {
    FPSRigidBodyWalker* walker = PlayerWalker(other, FPSWalkerComponent);
    if (!walker) return;
    walker->StopClimbing();
    walker->BlockJumpUntil(engine::Time::time() + kLadderJumpBlock);
}

CS_DEFINE_TYPE(EdgeClimbTrigger, engine::Behaviour)
void EdgeClimbTrigger::Reflect(engine::TypeBuilder<EdgeClimbTrigger>& t) {
    t.Field("upwardPullForce", &EdgeClimbTrigger::upwardPullForce);
}

void EdgeClimbTrigger::Start() {
    FPSWalkerComponent = FindPlayer().walker;
}

void EdgeClimbTrigger::OnTriggerStay(engine::Collider* other) {
    FPSRigidBodyWalker* walker = PlayerWalker(other, FPSWalkerComponent);
    if (!walker) return;
    if (engine::Rigidbody* body = walker->RigidbodyComponent.Get())
        body->AddForce(engine::Vector3(0.0f, upwardPullForce, 0.0f), engine::ForceMode::VelocityChange);
    walker->HoldClimb(true);
    walker->PullUpLedge();
}

void EdgeClimbTrigger::OnTriggerExit(engine::Collider* other) {
    FPSRigidBodyWalker* walker = PlayerWalker(other, FPSWalkerComponent);
    if (!walker) return;
    walker->StopClimbing();
    // Spent until an EdgeClimbTriggerActivate volume switches it back on.
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
}

CS_DEFINE_TYPE(EdgeClimbTriggerActivate, engine::Behaviour)
void EdgeClimbTriggerActivate::Reflect(engine::TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider*) {
    if (engine::BoxCollider* box = triggerToActivate.Get()) box->SetEnabled(true);
}

}  // namespace game
