// FPSHUD: the frames-per-second counter, one for the whole run. It shows the average rate over an
// interval ("58.73 FPS"), green at 30 and above; below 30 it stays white and keeps averaging until
// the rate recovers. It draws through a screen text element on its object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class FPSHUD : public engine::Behaviour {
    CS_TYPE(FPSHUD)
public:
    static inline engine::Ref<FPSHUD> instance;
    float updateInterval = 0.5f;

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
