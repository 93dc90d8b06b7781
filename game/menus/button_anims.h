// ButtonAnims: plays or reverses every MoveUIBase widget below it at once, with an optional dark
// overlay behind them (an Image or a ScreenTexture on `_blackTexture`, switched on while they show).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/menus/move_ui_base.h"

namespace game {

class ButtonAnims : public engine::Behaviour {
    CS_TYPE(ButtonAnims)
public:
    std::vector<engine::Ref<MoveUIBase>> _buttons;  // found when it starts
    bool blackScreen = false;
    engine::Ref<engine::GameObject> _blackTexture;
    bool mb_IsOnStart = false;

    void Start() override;
    void CallAllAnims();
    void ReverseAll();

private:
    void ShowOverlay(bool show);
};

}  // namespace game
