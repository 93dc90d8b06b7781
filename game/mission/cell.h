// Cell: the energy cell of a mission level — activated by the player, charged over `ChargeTime`
// seconds of game time, then collected to win the mission. The mission HUD reads its state and
// charge; its buttons call StartCharging and Collect through GameManager.cellActions.
// This holds the cell's state machine; the zone trigger, sounds, particles and the NPC group that
// wakes while it charges join it with the mission objects.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

enum class CellState { Static = 1, Activated = 2, Charged = 3, Collected = 4 };

class Cell : public engine::Behaviour {
    CS_TYPE(Cell)
public:
    static inline engine::Ref<Cell> instance;

    CellState State = CellState::Static;
    engine::Ref<engine::GameObject> CellObj;
    float ChargeTime = 120.0f;  // seconds a full charge takes
    float timeleft = 120.0f;    // seconds of charging left
    bool collected = false;

    void Awake() override;
    void Update() override;
    void StartCharging();
    void Collect();
    int StateNumber() const { return static_cast<int>(State); }
};

}  // namespace game

template <>
struct engine::EnumNames<game::CellState> {
    // Listed from 0; the states themselves count from 1.
    static constexpr const char* names[] = {"", "Static", "Activated", "Charged", "Collected"};
};
