// WaypointGroup: see waypoint_group.h.
#include "game/enemies/waypoint_group.h"

namespace game {

CS_DEFINE_TYPE(WaypointGroup, engine::Behaviour)
void WaypointGroup::Reflect(engine::TypeBuilder<WaypointGroup>& t) {
    t.Field("drawWaypoints", &WaypointGroup::drawWaypoints);
}

void WaypointGroup::Start() {
    Rebuild();
}

const std::vector<engine::Ref<engine::Transform>>& WaypointGroup::WayPoints() {
    // Tests the flag, not an empty list, so a group without children is not gathered again on each
    // call.
    if (!built_) Rebuild();
    return wayPoints;
}

void WaypointGroup::Rebuild() {
    built_ = true;
    // Start gathers again even after an early WayPoints call; clearing first keeps the route from
    // doubling.
    wayPoints.clear();
    for (engine::Transform* child : transform()->children()) wayPoints.emplace_back(child);
}

}  // namespace game
