// RefillAmmo and AmmoBase: an ammunition refill point of a mission level. Standing in its zone brings
// up the refill ring on the HUD; focusing the point fills the ring in about 3.3 seconds, and a full
// ring tops every carried weapon up to its most ammunition. Leaving the zone empties the ring; a
// point refills once. What counts as focusing is the content's choice: its level binds a call of
// Focusing, once per frame while the player focuses, to whatever the designer picked (our levels
// use a GazeFocus on the ammunition locker, the AmmoBase: looking at it through the crosshair).
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class PlayerWeapons;

class RefillAmmo : public engine::Behaviour {
    CS_TYPE(RefillAmmo)
public:
    // Fill gained per second of focus: a full ring in about 3.3 seconds.
    static constexpr float kFillRate = 0.3f;

    bool Active = true;  // false once used
    bool PlayerIn = false;
    float FillStatus = 0.0f;  // 0 to 1
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // One frame of focus on the point.
    void Focusing();

private:
    void Refill();
};

// The locker (or crate) the refill point is focused through; it only names its point.
class AmmoBase : public engine::Behaviour {
    CS_TYPE(AmmoBase)
public:
    engine::Ref<RefillAmmo> Refiller;
};

}  // namespace game
