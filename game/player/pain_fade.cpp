// PainFade: the hurt flash (see pain_fade.h).
#include "game/player/pain_fade.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

namespace {
// Screen overlays live on their own layer, in front of everything at the middle of the screen.
constexpr int kOverlayLayer = 14;
const engine::Vector3 kScreenCentre(0.5f, 0.5f, 1000.0f);
}  // namespace

CS_DEFINE_TYPE(PainFade, engine::Behaviour)
void PainFade::Reflect(engine::TypeBuilder<PainFade>& t) {
    t.Field("painFadeObj", &PainFade::painFadeObj);
}

void PainFade::Awake() {
    painFadeObj = gameObject();
}

void PainFade::FadeIn(engine::Color color, const engine::AssetPath& fadeTexture, float fadeLength) {
    gameObject()->SetLayer(kOverlayLayer);
    transform()->SetPosition(kScreenCentre);
    color_ = color;
    fadeLength_ = fadeLength;
    elapsed_ = 0.0f;
    running_ = true;
    shownAlpha_ = engine::Math::Clamp01(color.a);
    if (auto* image = GetComponent<engine::Image>()) {
        image->sprite = fadeTexture;
        image->color = engine::Color(color.r, color.g, color.b, shownAlpha_);
    } else {
        engine::Log::Warning("PainFade on \"", gameObject()->Path(), "\" has no Image to show the flash on");
    }
}

void PainFade::Update() {
    if (!running_) return;
    elapsed_ += engine::Time::deltaTime();
    const float fraction = fadeLength_ > 0.0f ? elapsed_ / fadeLength_ : 1.0f;
    shownAlpha_ = engine::Math::Clamp01((1.0f - fraction) * color_.a);
    if (auto* image = GetComponent<engine::Image>()) image->color.a = shownAlpha_;
    if (elapsed_ >= fadeLength_) {
        running_ = false;
        engine::Destroy(gameObject());
    }
}

}  // namespace game
