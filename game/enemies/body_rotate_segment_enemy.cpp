// BodyRotateSegmentEnemy: see body_rotate_segment_enemy.h.
#include "game/enemies/body_rotate_segment_enemy.h"

#include <cmath>

namespace game {

CS_DEFINE_TYPE(BodyRotateSegmentEnemy, engine::Behaviour)
void BodyRotateSegmentEnemy::Reflect(engine::TypeBuilder<BodyRotateSegmentEnemy>& t) {
    t.Field("rotateSegment", &BodyRotateSegmentEnemy::rotateSegment)
        .Field("segmentRotateDegree", &BodyRotateSegmentEnemy::segmentRotateDegree);
}

bool BodyRotateSegmentEnemy::Validate(std::string& error) const {
    if (!rotateSegment) return error = "rotateSegment must name the body segment to turn", false;
    if (!std::isfinite(segmentRotateDegree))
        return error = "segmentRotateDegree must be a finite angle", false;
    return true;
}

// It runs in LateUpdate because the animation has posed the segment by then; set any earlier, the
// angles would be overwritten by the clip.
void BodyRotateSegmentEnemy::LateUpdate() {
    engine::Transform* segment = rotateSegment.Get();
    if (!segment) return;
    // A model without a parent gives yaw and roll 0. With segmentRotateDegree 12 and a pivot at
    // (30, 0, 5), the segment gets (12, 30, 5).
    const engine::Transform* pivot = transform()->parent();
    const engine::Vector3 pose = pivot ? pivot->localEulerAngles() : engine::Vector3(0.0f);
    segment->SetLocalEulerAngles(engine::Vector3(segmentRotateDegree, pose.x, pose.z));
}

}  // namespace game
