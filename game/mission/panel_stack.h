// PanelStack: one panel on top at a time. A mission's panels (the pause menu, the continue offer,
// the grenade offer, the tutorial's freezing help, the level help) and the app's exit dialog can be
// up together; each frame the highest of them in priority is shown and takes touches and clicks,
// and every other one that is up waits unseen and untouchable until it is on top again. The
// panels keep their own state: nothing here opens or closes one. While any panel is up the
// player's crosshair and hit marker are hidden, and the desktop frees the pointer (see PanelUp).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class PanelStack : public engine::Behaviour {
    CS_TYPE(PanelStack)
public:
    // The mission's panels, highest priority first. The exit dialog of the app
    // (ExitPageHandler.ExitPage_NoAd) is above all of them without being listed.
    std::vector<engine::Ref<engine::GameObject>> panels;

    // The panel on top now, or null when none is up.
    engine::GameObject* Top() const;
    // True while a panel of a live stack, or the exit dialog, is up.
    static bool PanelUp();

    bool Validate(std::string& error) const override;
    void Start() override;
    void LateUpdate() override;

private:
    // Visits every panel in priority order, the exit dialog first, until `visit` returns true;
    // walked in place, since it runs every frame.
    template <class Visit>
    bool EachPanel(Visit visit) const;
    void Arrange();
};

}  // namespace game
