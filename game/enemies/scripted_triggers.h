// Scripted triggers that put pre-placed NPCs into play. MonsterTrigger and MonsterItemTrap switch
// their listed NPC objects off at creation and on again together: the trigger when the player walks
// into it (then it is gone), the trap when the player uses it ("ActivateObject"). MoveTrigger leads
// an ally ahead of the player along a chain of triggers: the player entering one sends the ally to
// its point and switches on the next; once there, the ally turns to face the player and the trigger
// is spent. Only a chain's starting trigger is switched on at first.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace engine {
class Collider;
}

namespace game {

class AI;

class MonsterTrigger : public engine::Behaviour {
    CS_TYPE(MonsterTrigger)
public:
    std::vector<engine::Ref<engine::GameObject>> npcsToTrigger;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
};

class MonsterItemTrap : public engine::Behaviour {
    CS_TYPE(MonsterItemTrap)
public:
    std::vector<engine::Ref<engine::GameObject>> npcsToTrigger;

    void Awake() override;
    void ActivateObject();
};

class MoveTrigger : public engine::Behaviour {
    CS_TYPE(MoveTrigger)
public:
    engine::Ref<AI> npcToMove;
    engine::Ref<engine::Transform> movePosition;
    bool runToGoal = false;
    engine::Ref<MoveTrigger> nextMoveTrigger;
    bool isStartingTrigger = false;
    std::vector<engine::AssetPath> followSnds;
    float followVol = 0.7f;
    // Runtime: the ally was sent on (`moved`) and has arrived and turned (`rotated`).
    bool moved = false;
    bool rotated = false;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider* other) override;

private:
    engine::Ref<engine::Transform> player_;
};

}  // namespace game
