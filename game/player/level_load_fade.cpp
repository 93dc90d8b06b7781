// LevelLoadFade: the fade of a mission's start and restart (see level_load_fade.h).
#include "game/player/level_load_fade.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace game {

namespace {
constexpr int kOverlayLayer = 14;
const engine::Vector3 kScreenCentre(0.5f, 0.5f, 1000.0f);
// How long the black screen stays up after the reload, while the new scene settles.
constexpr float kLingerSeconds = 1.0f;
}  // namespace

CS_DEFINE_TYPE(LevelLoadFade, engine::Behaviour)
void LevelLoadFade::Reflect(engine::TypeBuilder<LevelLoadFade>& t) {
    t.Field("LevelLoadFadeobj", &LevelLoadFade::LevelLoadFadeobj);
}

void LevelLoadFade::Awake() {
    LevelLoadFadeobj = gameObject();
}

void LevelLoadFade::Show(float alpha) {
    shownAlpha_ = engine::Math::Clamp01(alpha);
    if (auto* image = GetComponent<engine::Image>())
        image->color = engine::Color(color_.r, color_.g, color_.b, shownAlpha_);
}

void LevelLoadFade::FadeAndLoadLevel(engine::Color color, float fadeLength, bool fadeIn) {
    gameObject()->SetLayer(kOverlayLayer);
    transform()->SetPosition(kScreenCentre);
    engine::DontDestroyOnLoad(gameObject());
    if (!GetComponent<engine::Image>())
        engine::Log::Warning("LevelLoadFade on \"", gameObject()->Path(),
                             "\" has no Image to show the fade on");
    color_ = color;
    fadeLength_ = fadeLength;
    elapsed_ = 0.0f;
    phase_ = fadeIn ? Phase::FadingIn : Phase::FadingOut;
    Show(fadeIn ? 1.0f : 0.0f);
}

void LevelLoadFade::Update() {
    if (phase_ == Phase::Idle) return;
    elapsed_ += engine::Time::deltaTime();
    const float fraction = fadeLength_ > 0.0f ? engine::Math::Clamp01(elapsed_ / fadeLength_) : 1.0f;
    switch (phase_) {
        case Phase::FadingIn:
            Show(1.0f - fraction);
            if (elapsed_ >= fadeLength_) {
                phase_ = Phase::Idle;
                engine::Destroy(gameObject());
            }
            break;
        case Phase::FadingOut:
            Show(fraction);
            if (elapsed_ >= fadeLength_) {
                phase_ = Phase::Lingering;
                elapsed_ = 0.0f;
                engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
            }
            break;
        case Phase::Lingering:
            if (elapsed_ >= kLingerSeconds) {
                phase_ = Phase::Idle;
                engine::Destroy(gameObject());
            }
            break;
        case Phase::Idle:
            break;
    }
}

}  // namespace game
