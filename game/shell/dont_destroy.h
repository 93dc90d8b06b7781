// DontDestroy and DontDestroyOnLoad: the two persistence components the scenes use. Both do the same
// thing — when created, they mark their object (its root) to survive scene loads, so it lives to the
// end of the run. Two names because the content was made with both.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class DontDestroy : public engine::Behaviour {
    CS_TYPE(DontDestroy)
public:
    void Awake() override;
};

class DontDestroyOnLoad : public engine::Behaviour {
    CS_TYPE(DontDestroyOnLoad)
public:
    void Awake() override;
};

}  // namespace game
