// HudSwitch: two HUDs for one mission. While touch is the input in use the touch HUD shows its
// joystick, look pad and round buttons and the player's input runs its touch path; while the
// keyboard, mouse or a gamepad is, those controls go, the figures and the crosshair stay, the
// tutorial's texts name keys, and the input runs its desktop path. The first input of the other
// kind switches (engine::Input::DeviceInUse).
//
// The keys do what the round buttons do, on either HUD: "Pause" (P) opens the pause panel when
// no panel is up and closes it again when it is on top; "Use" (E) takes the grenade offer when it is
// on top and otherwise presses the energy cell's activate or collect button when one is shown. A
// click on the freed pointer presses any of them as well.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"

namespace engine {
class RectTransform;
class Text;
}

namespace game {

class HudSwitch : public engine::Behaviour {
    CS_TYPE(HudSwitch)
public:
    // Shown only on the touch HUD: the joystick, the look pad, the round buttons.
    std::vector<engine::Ref<engine::GameObject>> touchControls;
    // Shown only on the desktop HUD.
    std::vector<engine::Ref<engine::GameObject>> desktopControls;
    // Texts worded for touch in the content, with their desktop wording, entry by entry.
    std::vector<engine::Ref<engine::Text>> switchedTexts;
    std::vector<std::string> desktopWording;
    // Widgets that sit elsewhere on the desktop HUD (the grenade figure, which on the touch HUD rides
    // its round button over the weapon), entry by entry with their desktop anchored positions.
    std::vector<engine::Ref<engine::RectTransform>> desktopPlaced;
    std::vector<engine::Vector2> desktopPositions;

    engine::InputDevice shown() const { return shown_; }

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Show(engine::InputDevice device);
    void DesktopKeys();

    std::vector<std::string> touchWording_;
    std::vector<engine::Vector2> touchPositions_;
    engine::ButtonId pauseButton_, useButton_;  // resolved at creation
    engine::InputDevice shown_ = engine::InputDevice::Touch;
    bool applied_ = false;
};

}  // namespace game
