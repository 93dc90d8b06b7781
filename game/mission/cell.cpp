// Cell: charging and collecting the energy cell.
#include "game/mission/cell.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/mission/game_manager.h"

namespace game {

CS_DEFINE_TYPE(Cell, engine::Behaviour)
void Cell::Reflect(engine::TypeBuilder<Cell>& t) {
    t.Field("State", &Cell::State)
        .Field("CellObj", &Cell::CellObj)
        .Field("ChargeTime", &Cell::ChargeTime)
        .Field("timeleft", &Cell::timeleft)
        .Field("collected", &Cell::collected)
        .Method("StartCharging", &Cell::StartCharging)
        .Method("Collect", &Cell::Collect);
}

void Cell::Awake() {
    instance = this;
    timeleft = ChargeTime;
}

void Cell::StartCharging() {
    if (GameManager* gm = GameManager::instance.Get()) {
        gm->PauseForAction(false);
        if (gm->chargingHUD) gm->chargingHUD->SetActive(true);
    }
    State = CellState::Activated;
}

void Cell::Update() {
    if (State != CellState::Activated) return;
    timeleft -= engine::Time::deltaTime();
    if (timeleft > 0.0f) return;
    timeleft = 0.0f;
    engine::Log::Info("ActivateCell");
    State = CellState::Charged;
    if (GameManager* gm = GameManager::instance.Get()) {
        if (gm->chargingHUD) gm->chargingHUD->SetActive(false);
        if (gm->CollectText) gm->CollectText->SetActive(true);
    }
}

void Cell::Collect() {
    GameManager* gm = GameManager::instance.Get();
    if (gm) gm->PauseForAction(false);
    engine::Log::Info("CollectCell");
    State = CellState::Collected;
    collected = true;
    if (CellObj) CellObj->SetActive(false);
    if (gm) gm->LevelCompleted();
}

}  // namespace game
