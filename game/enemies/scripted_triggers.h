// Scripted triggers that put pre-placed NPCs into play. MonsterTrigger and MonsterItemTrap switch
// their listed NPC objects off at creation and on again together: the trigger when the player walks
// into it (then it is gone), the trap when the player uses it ("ActivateObject").
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Collider;
}

namespace game {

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

}  // namespace game
