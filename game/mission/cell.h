// Cell: the energy cell of a mission level. The player walks into its trigger zone and the game
// pauses on the activate button; pressed, the cell charges over `ChargeTime` seconds of game time
// (spinning and bobbing, its charging sound looping, the HUD bar filling, the NPC group of its region
// awake), then rings ready and the direction arrow points back to it. Back in the zone the game pauses
// on the collect button; collecting it wins the mission at once, whatever the kill count, and every
// NPC stops hunting the player. The mission HUD reads its state and charge; its buttons call
// StartCharging and Collect through GameManager.cellActions.
#pragma once

#include "engine/audio/audio.h"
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
    engine::Ref<engine::GameObject> ParticleCharging;
    engine::Ref<engine::GameObject> ParticleActive;
    engine::Ref<engine::GameObject> CellRegionNPCs;  // optional
    engine::Ref<engine::AudioSource> ASource;        // the object's own, taken at creation
    engine::AssetPath ChargeClip, ChargeLoop, ReadyClip, CollectClip;
    float ChargeTime = 120.0f;  // seconds a full charge takes
    float timeleft = 120.0f;    // seconds of charging left
    bool collected = false;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void StartCharging();
    void Collect();
    int StateNumber() const { return static_cast<int>(State); }

private:
    // The charge is complete: the cell waits to be collected.
    void BecomeReady();
    void Spin(float degrees);
};

}  // namespace game

template <>
struct engine::EnumNames<game::CellState> {
    // Listed from 0; the states themselves count from 1.
    static constexpr const char* names[] = {"", "Static", "Activated", "Charged", "Collected"};
};
