// MonsterTrigger and MonsterItemTrap: groups of pre-placed NPCs woken together. MoveTrigger: an ally
// led along a chain of points.
#include "game/enemies/scripted_triggers.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/enemies/ai.h"
#include "game/player/camera_control.h"

namespace game {

namespace {
// Refs that no longer resolve are skipped, so a list may hold an unset entry or an NPC that is
// already gone.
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

// The tag test keeps NPCs and loose objects from waking the group; contacts without the Player tag
// leave the trigger armed.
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

// Unlike MonsterTrigger, the trap keeps both its list and its object, so each further use sets the
// same NPCs active again.
void MonsterItemTrap::ActivateObject() {
    SetAll(npcsToTrigger, true);
}

CS_DEFINE_TYPE(MoveTrigger, engine::Behaviour)
void MoveTrigger::Reflect(engine::TypeBuilder<MoveTrigger>& t) {
    t.Field("npcToMove", &MoveTrigger::npcToMove)
        .Field("movePosition", &MoveTrigger::movePosition)
        .Field("runToGoal", &MoveTrigger::runToGoal)
        .Field("nextMoveTrigger", &MoveTrigger::nextMoveTrigger)
        .Field("isStartingTrigger", &MoveTrigger::isStartingTrigger)
        .Field("followSnds", &MoveTrigger::followSnds)
        .Field("followVol", &MoveTrigger::followVol)
        .Range(0.0, 1.0)
        .Field("moved", &MoveTrigger::moved)
        .Field("rotated", &MoveTrigger::rotated);
}

// Only the goal is required. A trigger with no NPC passes and simply does nothing, because
// OnTriggerStay and Awake both check the reference.
bool MoveTrigger::Validate(std::string& error) const {
    if (!movePosition) return error = "\"movePosition\" must name the point the NPC is led to", false;
    return true;
}

void MoveTrigger::Awake() {
    if (AI* npc = npcToMove.Get()) {
        // A leader goes its own way: the player's group orders and a use do not move it.
        npc->pursuit.leadPlayer = true;
        npc->pursuit.followOnUse = false;
    }
    // A later link sleeps until the previous trigger's OnTriggerStay switches its object on;
    // without this the player could enter the chain in the middle.
    if (!isStartingTrigger) gameObject()->SetActive(false);
}

// Finds the player through the main camera's CameraControl. If a link of that path is missing,
// player_ stays null and Update finishes the leg without turning the ally.
void MoveTrigger::Start() {
    if (engine::GameObject* cam = engine::GameObject::FindWithTag("MainCamera"))
        if (auto* control = cam->GetComponent<CameraControl>())
            if (engine::GameObject* player = control->playerObj.Get()) player_ = player->transform();
}

// Works on stay rather than enter, so a player who arrives while the ally is still walking the
// previous leg only has to wait here: the test is repeated until Followed() is false.
void MoveTrigger::OnTriggerStay(engine::Collider* other) {
    if (moved || !other->gameObject()->CompareTag("Player")) return;
    AI* npc = npcToMove.Get();
    engine::Transform* goal = movePosition.Get();
    if (!npc || !npc->isActiveAndEnabled() || !goal || npc->Followed()) return;
    npc->GoToPosition(goal->position(), runToGoal);
    npc->SayRandom(followSnds, followVol);
    if (MoveTrigger* next = nextMoveTrigger.Get()) {
        next->gameObject()->SetActive(true);
        // Clearing the flags lets a chain lead back to a trigger that was already spent.
        next->moved = false;
        next->rotated = false;
    }
    // Marks the ally as busy for the whole chain, since every trigger tests this flag on the NPC;
    // Update clears it on arrival.
    npc->SetFollowed(true);
    moved = true;
}

void MoveTrigger::Update() {
    if (!moved || rotated) return;
    AI* npc = npcToMove.Get();
    engine::Transform* goal = movePosition.Get();
    if (!npc || !goal) return;
    // Arrival is measured with the NPC's own pickNextDestDist; a distance exactly equal to it
    // still counts as under way.
    if (engine::Math::Distance(npc->transform()->position(), goal->position()) >=
        npc->pursuit.pickNextDestDist)
        return;
    if (engine::Transform* player = player_.Get()) npc->FaceAfterMove(player->position());
    npc->SetFollowed(false);
    rotated = true;
    // Switched off rather than destroyed, so that a link pointing here can activate it again.
    gameObject()->SetActive(false);
}

}  // namespace game
