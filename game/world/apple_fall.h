// AppleFall: a hanging fruit that drops when it is shot or bumped. It hangs while its physics body's
// gravity is off; the first hit turns gravity on. The falling sound and the drop on collision join it
// with the pickups-and-destructibles work; today a hit counts its damage and lets the fruit fall.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AppleFall : public engine::Behaviour {
    CS_TYPE(AppleFall)
public:
    // Damage taken so far; any amount makes the fruit fall.
    float damageTaken = 0.0f;

    void ApplyDamage(float damage);
    // True once the fruit has been made to fall.
    bool falling() const;
};

}  // namespace game
