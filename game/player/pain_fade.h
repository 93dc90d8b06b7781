// PainFade: one red flash over the whole screen when the player is hurt. The player copies a
// template carrying this component for every flash (FPSPlayer.painFadeObj); the copy shows its
// colour on the Image beside it, fades it out over the asked length and destroys itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace game {

class PainFade : public engine::Behaviour {
    CS_TYPE(PainFade)
public:
    // The flash object itself (this component's object).
    engine::Ref<engine::GameObject> painFadeObj;

    void Awake() override;
    void Update() override;

    // Starts the flash: `color` at full strength (its alpha may exceed 1: the flash then stays fully
    // opaque for a while), fading to nothing over `fadeLength` seconds.
    void FadeIn(engine::Color color, const engine::AssetPath& fadeTexture, float fadeLength);

    float shownAlpha() const { return shownAlpha_; }

private:
    engine::Color color_;
    float fadeLength_ = 0.0f;
    float elapsed_ = 0.0f;
    float shownAlpha_ = 0.0f;
    bool running_ = false;
};

}  // namespace game
