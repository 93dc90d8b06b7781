// FPSHUD: the counter's averaging and its text.
#include "game/mission/fps_hud.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

// Averages the frame rate and writes it to a screen text element on the same object. Awake keeps a
// single counter alive across scene loads, OnEnable checks once that the text element is there and
// starts the first interval, and Update gathers frames until the interval has run out.
// CreateReadout builds the whole object in code.
CS_DEFINE_TYPE(FPSHUD, engine::Behaviour)
void FPSHUD::Reflect(engine::TypeBuilder<FPSHUD>& t) { t.Field("updateInterval", &FPSHUD::updateInterval); }

FPSHUD* FPSHUD::CreateReadout() {
    if (FPSHUD* existing = instance.Get()) return existing;
    // Just inside the top left corner, clear of the HUD's health bar below it.
    constexpr float kCornerX = 0.01f, kCornerY = 0.99f;
    constexpr int kFontSize = 16;
    engine::GameObject* go = engine::GameObject::Create("FramesPerSecond");
    go->transform()->SetPosition(engine::Vector3(kCornerX, kCornerY, 0.0f));
    auto* label = go->AddComponent<engine::ScreenText>();
    label->fontSize = kFontSize;
    label->anchor = engine::TextAnchor::UpperLeft;
    // The counter goes on last: its OnEnable looks for the text element and switches the counter
    // off if there is none.
    return go->AddComponent<FPSHUD>();
}

void FPSHUD::Awake() {
    if (instance && instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void FPSHUD::OnEnable() {
    // A duplicate that Awake has just marked for destruction must not go on to set itself up.
    if (checked_ || IsDestroying()) return;
    checked_ = true;
    if (!GetComponent<engine::ScreenText>()) {
        engine::Log::Error("FPSHUD on \"", gameObject()->Path(), "\" needs a screen text element (ScreenText) on its object to show the frame rate; the counter is off");
        SetEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void FPSHUD::Update() {
    const float dt = engine::Time::deltaTime();
    timeleft -= dt;
    // Dividing the time scale by the scaled frame time gives the real rate: at half speed a frame
    // of 0.01 seconds counts as 50 FPS. The test avoids dividing by zero in a paused frame.
    if (dt > 0.0f) accum += engine::Time::timeScale() / dt;
    frames += 1;
    if (timeleft > 0.0f) return;
    const float rate = frames > 0 ? accum / static_cast<float>(frames) : 0.0f;
    auto* label = GetComponent<engine::ScreenText>();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f FPS", rate);
    label->text = buf;
    if (rate < 30.0f) {
        label->color = engine::Color::White();
    } else {
        label->color = engine::Color::Green();
        // The sums restart only on a good reading. After a low one timeleft stays at or below
        // zero, so each following frame joins the same average and refreshes the text.
        accum = 0.0f;
        frames = 0;
        timeleft = updateInterval;
    }
}

}  // namespace game
