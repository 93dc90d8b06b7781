// WeaponEffects: the impact effects, impact sounds and bullet marks of every shot, chosen by the
// surface tag of what was hit. One component on the weapon root serves the player's weapons and the
// enemies' shots alike.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {
class Collider;
}

namespace game {

class WeaponEffects : public engine::Behaviour {
    CS_TYPE(WeaponEffects)
public:
    // Places the surface's effect at `hitPoint` facing `rayNormal` and plays its impact sound.
    // `NpcAttack` marks an enemy's shot. Returns true.
    bool ImpactEffects(engine::Collider* hitcol, engine::Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                       engine::Vector3 rayNormal);
    // Places a bullet mark from the pool where the ray hit.
    void BulletMarks(const engine::RaycastHit& hit, bool meleeAttack);
};

}  // namespace game
