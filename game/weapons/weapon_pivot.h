// WeaponPivot: free aiming, where the weapon moves inside a window before the view turns. The player
// links it and reads its three mode flags, and the head bob marks each step on it; the motion inside
// the window joins it with the weapons work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class WeaponPivot : public engine::Behaviour {
    CS_TYPE(WeaponPivot)
public:
    bool noDeadzoneAiming = false;
    // The weapon moves inside a window and the view turns only at its edges.
    bool deadzoneLooking = false;
    // Free aiming also while aiming down the sights.
    bool deadzoneZooming = false;
    bool swayLeadingMode = false;

    // One step of the walk: the head bob calls it at the end of every bob cycle. The step motion of
    // the pivot joins it with the weapons work; until then a step only counts.
    void PlayAnim();
    int stepAnimsPlayed = 0;
};

}  // namespace game
