// StartupLoader: the first scene's hand-over. After `delay` seconds it loads `sceneName`; when no
// mission has been chosen yet it stores `defaultMission` as the chosen one, so a first run goes
// straight into play. The ad orchestration and the menus take this over as the way on from the
// first scene once they exist.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class StartupLoader : public engine::Behaviour {
    CS_TYPE(StartupLoader)
public:
    float delay = 3.0f;
    std::string sceneName = "Theme1";
    int defaultMission = 1;

    void Start() override;
    void LoadNext();
};

}  // namespace game
