// The mission-to-scene mapping (see mission_scenes.h).
#include "game/menus/mission_scenes.h"

namespace game {

std::string MissionSceneName(int mission) {
    // The three themes take turns; the cases are tested in this order, so anything the first two
    // do not take falls to the third.
    if ((mission - 1) % 3 == 0) return "Theme1";
    if ((mission - 2) % 3 == 0) return "Theme2";
    return "Theme3";
}

}  // namespace game
