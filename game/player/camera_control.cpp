// CameraControl: its description for the content and scripts.
#include "game/player/camera_control.h"

namespace game {

CS_DEFINE_TYPE(CameraControl, engine::Behaviour)
void CameraControl::Reflect(engine::TypeBuilder<CameraControl>& t) {
    t.Field("playerObj", &CameraControl::playerObj)
        .Field("weaponObj", &CameraControl::weaponObj)
        .Field("allowThirdPerson", &CameraControl::allowThirdPerson)
        .Field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .Field("zoomDistance", &CameraControl::zoomDistance)
        .Field("currentDistance", &CameraControl::currentDistance)
        .Field("viewUnderwater", &CameraControl::viewUnderwater);
}

}  // namespace game
