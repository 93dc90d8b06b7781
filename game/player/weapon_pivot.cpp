// WeaponPivot: its description for the content and scripts.
#include "game/player/weapon_pivot.h"

namespace game {

CS_DEFINE_TYPE(WeaponPivot, engine::Behaviour)
void WeaponPivot::Reflect(engine::TypeBuilder<WeaponPivot>& t) {
    t.Field("noDeadzoneAiming", &WeaponPivot::noDeadzoneAiming)
        .Field("deadzoneLooking", &WeaponPivot::deadzoneLooking)
        .Field("deadzoneZooming", &WeaponPivot::deadzoneZooming)
        .Field("swayLeadingMode", &WeaponPivot::swayLeadingMode)
        .Method("PlayAnim", &WeaponPivot::PlayAnim);
}

void WeaponPivot::PlayAnim() {
    ++stepAnimsPlayed;
}

}  // namespace game
