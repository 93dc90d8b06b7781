// MoveUIBase: one widget's entrance and exit, as a designer sets it up on the widget: a slide in
// from a side, a pop from a small scale, a pulse, a fade of its text or image, or a move to a set
// position, each with the same duration, delay and easing. ButtonAnims plays or reverses every
// MoveUIBase below it at once.
//
// Positions are the widget's anchored position (its Transform's local x and y), in canvas units.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"

namespace game {

class MoveUIBase : public engine::Behaviour {
    CS_TYPE(MoveUIBase)
public:
    bool xDir = false;   // slide horizontally
    bool yDir = false;   // slide vertically
    bool left = false;   // the horizontal slide comes from (and leaves toward) the left
    bool up = false;     // the vertical slide comes from (and leaves toward) the top
    bool scale = false;  // pulse: add -0.5 to the scale
    bool popup = false;  // pop in: scale from _val
    bool directPlay = false;
    float time = 0.0f;  // 0 becomes 1
    float delay = 0.0f;
    float revdelay = 0.0f;
    float alphaVal = 0.0f;  // opacity to fade in to; 0 becomes 1
    // Rest coordinate of the slide, or the start scale of the pop (0: the widget's scale - 0.5).
    float _val = 0.0f;
    engine::Ease effectType = engine::Ease::Linear;
    engine::LoopType loopType = engine::LoopType::None;
    int addValue = 0;  // distance of the slide's start offset; 0 becomes 1
    engine::Vector3 _pos{0.0f};
    bool alphaFade = false;
    bool moveToPos = false;
    bool IsText = false;
    engine::Color _textColor = engine::Color::White();

    void Awake() override;

    void CallStart();        // the entrance
    void Call();             // slide back to rest
    void Reverse();          // the exit
    void CallWithReverse();  // slide in, then leave by itself
    void TextFade(float value);
    void SpriteFade(float value);
    void OnTextFadeComplete();
    void OnSpriteFadeComplete();
    void OnTextFadeReverseComplete();
    void OnSpriteFadeReverseComplete();

private:
    engine::TweenOptions Options(float startDelay) const;
    void SetOpacity(float value);
    float Opacity() const;
};

}  // namespace game
