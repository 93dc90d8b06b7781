// GrenadeObject: the fuse of a thrown grenade. The launch sets `fuseTimeAmt` (shorter the longer the
// throw was wound up); once it has run out since the grenade left the pool, the grenade's
// ExplosiveObject is set off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ExplosiveObject;

class GrenadeObject : public engine::Behaviour {
    CS_TYPE(GrenadeObject)
public:
    // Seconds of fuse, set at launch.
    float fuseTimeAmt = 2.2f;
    // Game time it was taken from the pool.
    float startTime = 0.0f;
    engine::Ref<ExplosiveObject> ExplosiveObjectComponent;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace game
