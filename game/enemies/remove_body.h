// RemoveBody: takes a dead body out of the scene once it has lain for `bodyStayTime` seconds. The
// death enables it (setting the time); a gun pickup lying with the body is let go first, and so are
// the arrows stuck in it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class RemoveBody : public engine::Behaviour {
    CS_TYPE(RemoveBody)
public:
    float bodyStayTime = 1.0f;
    engine::Ref<engine::GameObject> GunPickup;
    float startTime = 0.0f;

    bool Validate(std::string& error) const override;
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
