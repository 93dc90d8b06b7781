// WaypointGroup: an ordered patrol route. Its waypoints are the group object's children, in child
// order; NPCs walk them forward and back (see AI::Patrol).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace game {

class WaypointGroup : public engine::Behaviour {
    CS_TYPE(WaypointGroup)
public:
    std::vector<engine::Ref<engine::Transform>> wayPoints;
    bool drawWaypoints = true;  // editor drawing only

    void Start() override;
    // The route, gathered from the children the first time it is asked for: an NPC enabled in the
    // same load may ask before this group's Start.
    const std::vector<engine::Ref<engine::Transform>>& WayPoints();
    void Rebuild();

private:
    bool built_ = false;
};

}  // namespace game
