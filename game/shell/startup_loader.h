// StartupLoader: the first scene's hand-over. After `delay` seconds it loads the scene with build
// index `buildIndex`, the main menu. It writes no progress: the pages write their first-time keys
// themselves. The ad orchestration takes this hand-over over once it exists.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class StartupLoader : public engine::Behaviour {
    CS_TYPE(StartupLoader)
public:
    float delay = 3.0f;
    int buildIndex = 1;

    void Start() override;
    void LoadNext();
};

}  // namespace game
