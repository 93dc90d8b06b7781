// DirectionManager and ArrowCam: the arrow to the energy cell (see direction_manager.h).
#include "game/mission/direction_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/mission/cell.h"
#include "game/mission/game_manager.h"

namespace game {

namespace {
constexpr float kNearTarget = 0.01f;

void FollowView(engine::Transform* self, const engine::Transform* view) {
    self->SetPositionAndRotation(view->position(), view->rotation());
}
}  // namespace

CS_DEFINE_TYPE(DirectionManager, engine::Behaviour)
void DirectionManager::Reflect(engine::TypeBuilder<DirectionManager>& t) {
    t.Field("Player", &DirectionManager::Player)
        .Field("ArrowObj", &DirectionManager::ArrowObj)
        .Field("Target", &DirectionManager::Target)
        .Field("LookPos", &DirectionManager::LookPos)
        .Field("startHint", &DirectionManager::startHint)
        .Field("startHintTime", &DirectionManager::startHintTime)
        .Range(0.0, 60.0)
        .Method("ShowArrow", &DirectionManager::ShowArrow);
}

bool DirectionManager::Validate(std::string& error) const {
    if (!Player)
        error = "\"Player\" is not set: the arrow has no view to follow";
    else if (!ArrowObj)
        error = "\"ArrowObj\" is not set: there is no arrow to turn";
    return error.empty();
}

void DirectionManager::Awake() {
    instance = this;
    FindTarget();
}

void DirectionManager::Start() {
    // The mission manager wakes the chosen level, and with it the level's cell, at its own creation;
    // the rig may have been created before it.
    FindTarget();
    if (!Target) {
        ShowArrow(false);
        return;
    }
    if (GameManager* gm = GameManager::instance.Get(); gm && !startHint.empty())
        gm->StartRoutine(gm->TextPop(startHint, startHintTime));
}

void DirectionManager::FindTarget() {
    if (Target) return;
    if (Cell* cell = Cell::instance.Get(); cell && cell->gameObject()->activeInHierarchy())
        Target = cell->transform();
}

void DirectionManager::Update() {
    FollowView(transform(), Player.Get());
    const engine::Transform* target = Target.Get();
    engine::GameObject* arrow = ArrowObj.Get();
    if (!target || !arrow) return;
    // Level with the arrow: it points the way across the ground, never up or down.
    const engine::Vector3 goal = target->position();
    const engine::Vector3 from = arrow->transform()->position();
    LookPos = engine::Vector3(goal.x, from.y, goal.z);
    // Standing on the cell leaves no way to point; the arrow keeps its last heading.
    if (engine::Math::Distance(LookPos, from) > kNearTarget) arrow->transform()->LookAt(LookPos);
}

void DirectionManager::ShowArrow(bool show) {
    // Without a cell there is nothing to point to.
    if (engine::GameObject* arrow = ArrowObj.Get()) arrow->SetActive(show && static_cast<bool>(Target));
}

CS_DEFINE_TYPE(ArrowCam, engine::Behaviour)
void ArrowCam::Reflect(engine::TypeBuilder<ArrowCam>& t) {
    t.Field("Player", &ArrowCam::Player);
}

bool ArrowCam::Validate(std::string& error) const {
    if (!Player) error = "\"Player\" is not set: the arrow camera has no view to follow";
    return error.empty();
}

void ArrowCam::Update() {
    FollowView(transform(), Player.Get());
}

}  // namespace game
