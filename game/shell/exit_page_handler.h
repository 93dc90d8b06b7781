// ExitPageHandler: the exit confirmation that answers the back key (the Android back key; Escape on
// the desktop). The key opens the panel and, pressed again, closes it; "yes" sends the app to the
// background and ends it, "no" closes the panel. It lives with its scene, so every load of the scene
// starts with the panel closed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ExitPageHandler : public engine::Behaviour {
    CS_TYPE(ExitPageHandler)
public:
    static inline engine::Ref<ExitPageHandler> Instance;

    // The confirmation panel (designer, required).
    engine::Ref<engine::GameObject> ExitPage_NoAd;
    bool IsExitPageOpened = false;
    // Over live play (a mission) the world stands still while the panel is open, as when the app is
    // in the background: no behaviour of the mission runs a frame, so timers, countdowns and enemies
    // wait, and closing the panel resumes play exactly where it was. Off on the pages; the mission's
    // panels switch it on (PanelStack).
    bool holdsWorld = false;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The mission's panels ask for the world to stand still while the dialog is open.
    void HoldWorldWhileOpen() { holdsWorld = true; }
    // Shows the panel; the handler's own object is switched on too, so it hears the back key again.
    void Open();
    void Close();
    // The panel's "no" button.
    void NoClick();
    // The panel's "yes" button: the activity's "moveTaskToBack" then "finish". If the platform refuses
    // a call (it logs why) the rest is not attempted. The run then ends with exit code 0, which on the
    // desktop — where there is no activity — is what leaving means.
    void YesClick();

private:
    void ReleaseWorld();
};

}  // namespace game
