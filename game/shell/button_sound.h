// ButtonSound: the press sound of an on-screen button. The UI button calls OnPointerDown when a
// pointer goes down on it (before the release that counts as a click, so the sound answers the
// finger at once); the sound is one of the music and sound manager's numbered effects.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ButtonSound : public engine::Behaviour {
    CS_TYPE(ButtonSound)
public:
    // The sound number to play when the button is pressed (designer).
    int sound = 0;

    // Plays `sound` through the music and sound manager, if there is one.
    void OnPointerDown();
};

}  // namespace game
