// MonsterTrigger and MonsterItemTrap: groups of pre-placed NPCs woken together.
#include "game/enemies/scripted_triggers.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace game {

namespace {
void SetAll(const std::vector<engine::Ref<engine::GameObject>>& npcs, bool active) {
    for (const auto& ref : npcs)
        if (engine::GameObject* npc = ref.Get()) npc->SetActive(active);
}
}  // namespace

CS_DEFINE_TYPE(MonsterTrigger, engine::Behaviour)
void MonsterTrigger::Reflect(engine::TypeBuilder<MonsterTrigger>& t) {
    t.Field("npcsToTrigger", &MonsterTrigger::npcsToTrigger);
}

void MonsterTrigger::Awake() {
    SetAll(npcsToTrigger, false);
}

void MonsterTrigger::OnTriggerEnter(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Player")) return;
    SetAll(npcsToTrigger, true);
    // Gone at once, so that a second contact in the same step cannot wake the group again.
    npcsToTrigger.clear();
    engine::Destroy(gameObject());
}

CS_DEFINE_TYPE(MonsterItemTrap, engine::Behaviour)
void MonsterItemTrap::Reflect(engine::TypeBuilder<MonsterItemTrap>& t) {
    t.Field("npcsToTrigger", &MonsterItemTrap::npcsToTrigger)
        .Method("ActivateObject", &MonsterItemTrap::ActivateObject);
}

void MonsterItemTrap::Awake() {
    SetAll(npcsToTrigger, false);
}

void MonsterItemTrap::ActivateObject() {
    SetAll(npcsToTrigger, true);
}

}  // namespace game
