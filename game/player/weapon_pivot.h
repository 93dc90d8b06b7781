// WeaponPivot: free aiming, where the weapon moves inside a window before the view turns. The player
// links it and reads its three mode flags, and the head bob marks each step on it; the motion inside
// the window joins it with the weapons work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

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
    // Offset of the weapon inside the window (degrees; zero while free aiming is off). The aiming
    // component pitches the weapon's holder by its x.
    engine::Vector3 mouseOffsetTarg{0.0f};

    // One step of the walk: the head bob calls it at the end of every bob cycle. The step motion of
    // the pivot joins it with the weapons work; until then a step only counts.
    void PlayAnim();
    int stepAnimsPlayed = 0;
};

}  // namespace game
