// BodyRotateSegmentEnemy: the upper-body aim of an NPC's animated model. While enabled it sets the
// local angles of one body segment (the chest) after animation every frame: its pitch to
// `segmentRotateDegree`, its yaw and roll from the pitch and roll of the model's parent (the pivot the
// shooting pose turns), so the upper body leans into the aim over whatever the clip poses. The NPC's
// AI switches it on when it starts to shoot and off when it runs (with `isTopCharacter` set).
//
//   "Model": {"type": "BodyRotateSegmentEnemy", "enabled": false, "rotateSegment": "Hips/Chest",
//             "segmentRotateDegree": 12}
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace game {

class BodyRotateSegmentEnemy : public engine::Behaviour {
    CS_TYPE(BodyRotateSegmentEnemy)
public:
    engine::Ref<engine::Transform> rotateSegment;
    float segmentRotateDegree = 0.0f;

    bool Validate(std::string& error) const override;
    void LateUpdate() override;
};

}  // namespace game
