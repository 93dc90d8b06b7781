// AI: the behaviour of one NPC — watch, patrol, notice, pursue, attack.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AI : public engine::Behaviour {
    CS_TYPE(AI)
public:
    // 1 allies of the player, 2 and 3 enemies of each other and of the player.
    int factionNum = 1;
};

}  // namespace game
