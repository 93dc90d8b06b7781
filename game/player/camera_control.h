// CameraControl: the main camera's placement and feel in the first-person view (and the unused
// third-person orbit). The player reads from it where the camera's weapon root is and whether the
// view is third-person; this is what the player reads today: the placement, roll and landing dip
// join it with the camera work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class CameraControl : public engine::Behaviour {
    CS_TYPE(CameraControl)
public:
    // The player object and the weapon root under the camera (designer).
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> weaponObj;
    bool allowThirdPerson = true;
    // The third-person view is on; nothing in this game turns it on.
    bool thirdPersonActive = false;
    // Third-person camera distances; 0 in first person.
    float zoomDistance = 0.0f;
    float currentDistance = 0.0f;
    // Set by water zones while the camera is under water.
    bool viewUnderwater = false;
};

}  // namespace game
