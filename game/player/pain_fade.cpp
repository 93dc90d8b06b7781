// PainFade: the hurt flash (see pain_fade.h).
#include "game/player/pain_fade.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/player/screen_overlay.h"

namespace game {

// FadeIn paints and attaches the texture and restarts the clock; from then on Update advances that
// clock, has Show turn it into a tint alpha, and destroys the whole object once the length has
// passed.
CS_DEFINE_TYPE(PainFade, engine::Behaviour)
void PainFade::Reflect(engine::TypeBuilder<PainFade>& t) {
    t.Field("painFadeObj", &PainFade::painFadeObj);
}

void PainFade::Awake() {
    painFadeObj = gameObject();
}

void PainFade::FadeIn(engine::Color color, const engine::AssetPath& /*fadeTexture*/, float fadeLength) {
    FadeIn(color, engine::Texture::Create(1, 1), fadeLength);
}

void PainFade::FadeIn(engine::Color color, std::shared_ptr<engine::Texture> fadeTexture, float fadeLength) {
    // CoverScreen paints through this pointer without checking it, so a null texture is replaced
    // first.
    if (!fadeTexture) fadeTexture = engine::Texture::Create(1, 1);
    CoverScreen(*this, color, std::move(fadeTexture));
    color_ = color;
    fadeLength_ = fadeLength;
    elapsed_ = 0.0f;
    running_ = true;
    Show();
}

void PainFade::Show() {
    const float fraction = fadeLength_ > 0.0f ? elapsed_ / fadeLength_ : 1.0f;
    // With alpha 1 over 2 seconds the flash holds at 0.6 until 0.8 seconds in, then falls; the
    // lower bound absorbs the last frame, where elapsed_ can pass fadeLength_.
    shownAlpha_ = engine::Math::Clamp((1.0f - fraction) * color_.a, 0.0f, kMaxOpacity);
    if (auto* screen = GetComponent<engine::ScreenTexture>())
        screen->color = engine::Color(1.0f, 1.0f, 1.0f, shownAlpha_);
}

void PainFade::Update() {
    if (!running_) return;
    elapsed_ += engine::Time::deltaTime();
    Show();
    if (elapsed_ >= fadeLength_) {
        running_ = false;
        engine::Destroy(gameObject());
    }
}

}  // namespace game
