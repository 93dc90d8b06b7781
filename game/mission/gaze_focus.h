// GazeFocus: calls its content-bound methods once per frame while the player looks at its object:
// the main camera's centre ray (where the crosshair sits, on the touch HUD and the desktop alike)
// meets a collider of this object or below it within `range`. The levels use it to focus an
// ammunition refill point through its locker.
//   {"type": "GazeFocus", "range": 4,
//    "whileFocused": [{"target": "RefillPoint", "component": "RefillAmmo", "method": "Focusing"}]}
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace game {

class GazeFocus : public engine::Behaviour {
    CS_TYPE(GazeFocus)
public:
    float range = 4.0f;
    // What the look ray stops at; the player's own body is never among them.
    int focusMask = 0;
    engine::UiEvent whileFocused;

    bool Validate(std::string& error) const override;
    void Update() override;

    // The main camera's centre ray meets this object now.
    bool Focused() const;
};

}  // namespace game
