// Ironsights: aiming and the weapon's motion in front of the camera, on the player object. The
// player's aim logic reads its aim control style and whether the weapon in hand is reloading; this is
// what the player reads today: the field of view, weapon placement and bob amounts join it with the
// weapons work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

// How the aim control works: held, toggled by each press, or a short tap toggles and a long hold
// ends on release.
enum class zoomType { hold, toggle, both };

class Ironsights : public engine::Behaviour {
    CS_TYPE(Ironsights)
public:
    // Field of view when not aiming.
    float defaultFov = 75.0f;
    zoomType zoomMode = zoomType::both;
    // The weapon in hand is reloading (owned by the reload work).
    bool reloading = false;
    // Free aiming is on (set by the weapon pivot).
    bool dzAiming = false;
};

}  // namespace game

template <>
struct engine::EnumNames<game::zoomType> {
    static constexpr const char* names[] = {"hold", "toggle", "both"};
};
