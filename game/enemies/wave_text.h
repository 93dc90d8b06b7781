// The wave manager's two on-screen displays. Each display object carries one of these next to a
// screen text, and a child carries a second copy (the shadow, drawn behind in a darker colour):
//   WaveText    "Wave 2 - Remaining : 5"
//   WarmupText  "Warmup Time : 12", or "WAVE COMPLETE" / "INCOMING WAVE" at one and a half times the
//               size while those flags are set.
// The font size follows the screen height (`fontScale`), the place is a pixel offset of the screen
// size; the text is rebuilt only when its value or the screen width changes.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class ScreenText;
}

namespace game {

// What both displays share: colour, place and size on the screen.
struct ScreenTextPlacement {
    engine::Color textColor = engine::Color::White();
    float horizontalOffset = 0.0f;
    float verticalOffset = 0.0f;
    float horizontalOffsetAmt = 0.0f;
    float verticalOffsetAmt = 0.0f;
    float fontScale = 0.032f;
};

class WaveText : public engine::Behaviour {
    CS_TYPE(WaveText)
public:
    int waveGui = 0;   // wave number
    int waveGui2 = 0;  // NPCs left in the wave
    ScreenTextPlacement placement;

    void Awake() override;
    void Update() override;
    // The text as the player reads it.
    std::string Text() const;

private:
    engine::Ref<engine::ScreenText> label_;
    int shownWave_ = -1, shownRemaining_ = -1, shownWidth_ = -1;
};

class WarmupText : public engine::Behaviour {
    CS_TYPE(WarmupText)
public:
    float warmupGui = 0.0f;  // seconds of warm-up left
    bool waveBegins = false;
    bool waveComplete = false;
    ScreenTextPlacement placement;

    void Awake() override;
    void Update() override;
    std::string Text() const;

private:
    engine::Ref<engine::ScreenText> label_;
    int shownMode_ = -1;  // 0 the countdown, 1 incoming, 2 complete
    long shownSeconds_ = 0;
    int shownWidth_ = -1;
};

}  // namespace game
