// Climbing aids: ladder and ledge volumes that put the player's walker into climbing while the player
// is inside them, and the trigger that makes a spent ledge usable again. Each volume is a trigger
// collider on the component's own object.
//
// A Ladder holds the walker in climbing for as long as the player stays; stepping off it blocks the
// next jump for a moment (and the jump control must be let go first). An EdgeClimbTrigger lifts the
// player over a ledge once: on leaving it switches its own box collider off until an
// EdgeClimbTriggerActivate volume is entered.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine

namespace game {

class FPSRigidBodyWalker;
class InputControl;

class Ladder : public engine::Behaviour {
    CS_TYPE(Ladder)
public:
    // False silences the climbing steps.
    bool playClimbingAudio = true;

    void Start() override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<InputControl> InputComponent;
};

class EdgeClimbTrigger : public engine::Behaviour {
    CS_TYPE(EdgeClimbTrigger)
public:
    // Upward velocity change given to the player's body each physics step inside the volume.
    float upwardPullForce = 0.3f;

    void Start() override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
};

class EdgeClimbTriggerActivate : public engine::Behaviour {
    CS_TYPE(EdgeClimbTriggerActivate)
public:
    // The ledge's box collider to switch back on (designer).
    engine::Ref<engine::BoxCollider> triggerToActivate;

    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
