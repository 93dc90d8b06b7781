// AppleFall: a hanging fruit that drops when it is shot or bumped. It hangs while its physics body's
// gravity is off; the first hit or collision turns gravity on and plays its falling sound (pitched
// down in bullet time). Later hits do nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/world_target.h"

namespace game {

class AppleFall : public engine::Behaviour, public WorldTarget {
    CS_TYPE(AppleFall)
public:
    // Damage taken so far; any amount makes the fruit fall.
    float damageTaken = 0.0f;

    void ApplyDamage(float damage);
    void OnCollisionEnter(const engine::Collision& collision) override;
    // True once the fruit has been made to fall.
    bool falling() const;

    Kind WorldTargetKind() const override { return Kind::Loose; }
    void TakeWorldHit(float amount) override { ApplyDamage(amount); }

private:
    void Fall();
};

}  // namespace game
