// PainFade: one red flash over the whole screen when the player is hurt. The player copies a
// template carrying this component for every flash (FPSPlayer.painFadeObj); the copy shows the colour
// on a full-screen screen texture, fades it out over the asked length and destroys itself.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Texture;
}

namespace game {

class PainFade : public engine::Behaviour {
    CS_TYPE(PainFade)
public:
    // The flash object itself (this component's object).
    engine::Ref<engine::GameObject> painFadeObj;

    void Awake() override;
    void Update() override;

    // The most a flash ever covers the view: against a burst of hits the player must still see the
    // fight through it.
    static constexpr float kMaxOpacity = 0.6f;

    // Starts the flash: `fadeTexture`'s pixel (0, 0) is painted with `color` and shown at `color`'s
    // alpha, held at kMaxOpacity at most (an alpha above it stays at the cap for a while), fading to
    // nothing over `fadeLength` seconds.
    void FadeIn(engine::Color color, std::shared_ptr<engine::Texture> fadeTexture, float fadeLength);
    // The same on a 1x1 texture of its own: a texture asset on disk cannot be painted, and a shared
    // one would recolour every flash still showing.
    void FadeIn(engine::Color color, const engine::AssetPath& fadeTexture, float fadeLength);

    float shownAlpha() const { return shownAlpha_; }

private:
    engine::Color color_;
    float fadeLength_ = 0.0f;
    float elapsed_ = 0.0f;
    float shownAlpha_ = 0.0f;
    bool running_ = false;
    void Show();
};

}  // namespace game
