// FPSHUD: the frames-per-second counter, one for the whole run. It shows the average rate over an
// interval ("58.73 FPS"), green at 30 and above; below 30 it stays white and keeps averaging until
// the rate recovers. It draws through a screen text element on its object. It is a developer's
// readout: the game shows it only when asked to (the command line's --fps makes one).
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class FPSHUD : public engine::Behaviour {
    CS_TYPE(FPSHUD)
public:
    static inline engine::Ref<FPSHUD> instance;
    float updateInterval = 0.5f;

    // The readout in the top left corner, for the whole run: its object with a screen text element
    // and the counter. A second call finds the first one and makes none.
    static FPSHUD* CreateReadout();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    float accum = 0.0f;
    int frames = 0;
    float timeleft = 0.0f;
    bool checked_ = false;
};

}  // namespace game
