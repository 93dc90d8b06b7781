// LevelLoadFade: the full-screen fade of a mission's start and of a restart. The player copies a
// template carrying this component; the copy survives scene loads, shows a 1x1 texture of its colour
// on a full-screen screen texture and either fades in from that colour (then goes away) or fades out
// to it, reloads the active scene and goes away a second later.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Texture;
}

namespace game {

class LevelLoadFade : public engine::Behaviour {
    CS_TYPE(LevelLoadFade)
public:
    // The fade object itself (this component's object).
    engine::Ref<engine::GameObject> LevelLoadFadeobj;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Fade in: from `color` to clear over `fadeLength` seconds. Fade out: from clear to `color`, then
    // the active scene loads again.
    void FadeAndLoadLevel(engine::Color color, float fadeLength, bool fadeIn);

    float shownAlpha() const { return shownAlpha_; }

private:
    enum class Phase { Idle, FadingIn, FadingOut, Lingering };
    Phase phase_ = Phase::Idle;
    std::shared_ptr<engine::Texture> texture_;
    float fadeLength_ = 0.0f;
    float elapsed_ = 0.0f;
    float shownAlpha_ = 0.0f;
    void Show(float alpha);
};

}  // namespace game
