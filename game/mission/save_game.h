// SaveGame: the continue offer. While its panel shows, a bar counts down 250 frames; the video
// button asks for a rewarded video, and a reward continues the mission at half the maximum hit
// points. When the countdown runs out, the death is final. The countdown is counted in frames run,
// so it stands still while an ad covers the game.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/ads/ad_manager.h"

namespace engine {
class Image;
}

namespace game {

class SaveGame : public engine::Behaviour {
    CS_TYPE(SaveGame)
public:
    // Frames the offer stays open; each takes this share of the bar.
    static constexpr int kOfferFrames = 250;
    static constexpr float kShareEachFrame = 0.004f;

    engine::Ref<engine::Image> bar;

    void OnEnable() override;
    void LateUpdate() override;

    // The offer's video button.
    void WatchVideoToContinue();

    float remaining() const { return saveTime; }

private:
    void OnVideoEnded(bool rewarded);

    float saveTime = 1.0f;
    int framesLeft = kOfferFrames;
    RewardVideoCallback continueCallback;
};

}  // namespace game
