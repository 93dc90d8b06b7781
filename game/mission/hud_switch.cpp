// HudSwitch: the touch and desktop HUDs (see hud_switch.h).
#include "game/mission/hud_switch.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "game/mission/game_manager.h"
#include "game/mission/panel_stack.h"
#include "game/player/fps_player.h"
#include "game/shell/exit_page_handler.h"

namespace game {

namespace Input = engine::Input;
using engine::InputDevice;

CS_DEFINE_TYPE(HudSwitch, engine::Behaviour)
void HudSwitch::Reflect(engine::TypeBuilder<HudSwitch>& t) {
    t.Field("touchControls", &HudSwitch::touchControls)
        .Field("desktopControls", &HudSwitch::desktopControls)
        .Field("switchedTexts", &HudSwitch::switchedTexts)
        .Field("desktopWording", &HudSwitch::desktopWording)
        .Field("desktopPlaced", &HudSwitch::desktopPlaced)
        .Field("desktopPositions", &HudSwitch::desktopPositions);
}

bool HudSwitch::Validate(std::string& error) const {
    if (switchedTexts.size() != desktopWording.size()) {
        error = engine::Log::Concat("HudSwitch needs one desktopWording entry per switchedTexts entry, got ",
                                    desktopWording.size(), " for ", switchedTexts.size());
        return false;
    }
    for (size_t i = 0; i < switchedTexts.size(); ++i) {
        if (!switchedTexts[i]) {
            error = engine::Log::Concat("HudSwitch switchedTexts entry ", i, " is not set");
            return false;
        }
    }
    if (desktopPlaced.size() != desktopPositions.size()) {
        error =
            engine::Log::Concat("HudSwitch needs one desktopPositions entry per desktopPlaced entry, got ",
                                desktopPositions.size(), " for ", desktopPlaced.size());
        return false;
    }
    for (size_t i = 0; i < desktopPlaced.size(); ++i) {
        if (!desktopPlaced[i]) {
            error = engine::Log::Concat("HudSwitch desktopPlaced entry ", i, " is not set");
            return false;
        }
    }
    return true;
}

void HudSwitch::Awake() {
    for (const auto& text : switchedTexts) touchWording_.push_back(text->text);
    for (const auto& placed : desktopPlaced) touchPositions_.push_back(placed->anchoredPosition());
    pauseButton_ = Input::FindButtonId("Pause");
    useButton_ = Input::FindButtonId("Use");
}

void HudSwitch::Update() {
    const InputDevice device = Input::DeviceInUse();
    if (!applied_ || device != shown_) Show(device);
}

void HudSwitch::LateUpdate() {
    // After every update: the player's own pause toggle (FPSPlayer, on the same key) has had its
    // say, and the panel follows it, setting the time scale the same way.
    DesktopKeys();
}

void HudSwitch::Show(InputDevice device) {
    applied_ = true;
    shown_ = device;
    const bool touch = device == InputDevice::Touch;
    for (const auto& control : touchControls)
        if (engine::GameObject* c = control.Get()) c->SetActive(touch);
    for (const auto& piece : desktopControls)
        if (engine::GameObject* p = piece.Get()) p->SetActive(!touch);
    for (size_t i = 0; i < switchedTexts.size(); ++i)
        if (engine::Text* text = switchedTexts[i].Get())
            text->text = touch ? touchWording_[i] : desktopWording[i];
    for (size_t i = 0; i < desktopPlaced.size(); ++i)
        if (engine::RectTransform* placed = desktopPlaced[i].Get())
            placed->SetAnchoredPosition(touch ? touchPositions_[i] : desktopPositions[i]);

    // The stick is let go so no movement carries over to the other HUD; the input itself follows
    // the device on its own (InputControl).
    GameManager* gm = GameManager::instance.Get();
    if (gm && gm->JoyStick) gm->JoyStick->ResetJoystick();
}

void HudSwitch::DesktopKeys() {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    const engine::GameObject* top = nullptr;
    if (const PanelStack* stack = GetComponent<PanelStack>()) top = stack->Top();
    // The exit dialog is over everything and answers only its own buttons and the back key.
    const ExitPageHandler* exit = ExitPageHandler::Instance.Get();
    if (top && exit && top == exit->ExitPage_NoAd.Get()) return;

    FPSPlayer* player = FPSPlayer::instance.Get();
    if (Input::GetButtonDown(pauseButton_)) {
        // Play goes on under the continue offer, so the pause may come over it; the other panels
        // freeze play themselves and keep their freeze.
        if (!top || top == gm->SavePopUp.Get())
            gm->PauseGame(true);
        else if (top == gm->PausePanel.Get())
            gm->PauseGame(false);
        else
            engine::Time::SetTimeScale(0.0f);
        if (player) player->SetPaused(gm->PausePanel && gm->PausePanel->activeSelf());
    }
    if (Input::GetButtonDown(useButton_)) {
        // The cell's prompts pause play with their button up as the panel on top; under another panel
        // (the pause menu over a prompt) the key waits for that one to close.
        const auto isUp = [top](const engine::Image* button) {
            return button && top == button->gameObject();
        };
        if (top && top == gm->watchVideoForGrenadePopUp.Get())
            gm->AddGrenades();
        else if (isUp(gm->CellActivator.Get()) || isUp(gm->CellCollector.Get()))
            gm->cellActions();
    }
}

}  // namespace game
