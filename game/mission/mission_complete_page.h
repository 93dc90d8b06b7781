// MissionComletePage: the mission-complete banner in the mission scene. When it first shows, its two
// titles drop in from above and below and its two arrows slide in from the sides.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class MissionComletePage : public engine::Behaviour {
    CS_TYPE(MissionComletePage)
public:
    engine::Ref<engine::GameObject> Title1, Title2, Arrow1, Arrow2;

    void Start() override;
};

}  // namespace game
