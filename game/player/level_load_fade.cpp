// LevelLoadFade: the fade of a mission's start and restart (see level_load_fade.h).
#include "game/player/level_load_fade.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/player/screen_overlay.h"

namespace game {

namespace {
// How long the covered screen stays up after the reload, while the new scene settles.
constexpr float kLingerSeconds = 1.0f;
// Frame times summed in float fall a hair short of the length they add up to; without this slack a
// fade would end one frame late.
constexpr float kTimeSlack = 1e-4f;
}  // namespace

CS_DEFINE_TYPE(LevelLoadFade, engine::Behaviour)
void LevelLoadFade::Reflect(engine::TypeBuilder<LevelLoadFade>& t) {
    t.Field("LevelLoadFadeobj", &LevelLoadFade::LevelLoadFadeobj);
}

void LevelLoadFade::Awake() {
    LevelLoadFadeobj = gameObject();
}

void LevelLoadFade::OnDestroy() {
    if (auto* screen = GetComponent<engine::ScreenTexture>()) screen->runtimeTexture.reset();
    texture_.reset();
}

void LevelLoadFade::Show(float alpha) {
    shownAlpha_ = engine::Math::Clamp01(alpha);
    if (auto* screen = GetComponent<engine::ScreenTexture>())
        screen->color = engine::Color(1.0f, 1.0f, 1.0f, shownAlpha_);
}

void LevelLoadFade::FadeAndLoadLevel(engine::Color color, float fadeLength, bool fadeIn) {
    texture_ = engine::Texture::Create(1, 1);
    CoverScreen(*this, color, texture_);
    engine::DontDestroyOnLoad(gameObject());
    fadeLength_ = fadeLength;
    elapsed_ = 0.0f;
    phase_ = fadeIn ? Phase::FadingIn : Phase::FadingOut;
    Show(fadeIn ? 1.0f : 0.0f);
}

void LevelLoadFade::Update() {
    if (phase_ == Phase::Idle) return;
    elapsed_ += engine::Time::deltaTime();
    const bool done = elapsed_ + kTimeSlack >= (phase_ == Phase::Lingering ? kLingerSeconds : fadeLength_);
    const float fraction = done || fadeLength_ <= 0.0f ? 1.0f : engine::Math::Clamp01(elapsed_ / fadeLength_);
    switch (phase_) {
        case Phase::FadingIn:
            Show(1.0f - fraction);
            if (done) {
                phase_ = Phase::Idle;
                engine::Destroy(gameObject());
            }
            break;
        case Phase::FadingOut:
            Show(fraction);
            if (done) {
                phase_ = Phase::Lingering;
                elapsed_ = 0.0f;
                engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
            }
            break;
        case Phase::Lingering:
            if (done) {
                phase_ = Phase::Idle;
                engine::Destroy(gameObject());
            }
            break;
        case Phase::Idle:
            break;
    }
}

}  // namespace game
