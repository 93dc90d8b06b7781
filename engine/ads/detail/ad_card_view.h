// The ad card's widgets: a full-screen canvas above every other, made once and kept for the run,
// showing the network's name, the "Ad" badge, a house advertisement for Cellstrike and the controls
// of the moment (close, or a rewarded video's countdown and skip).
#pragma once

#include "engine/ads/ads_module.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace engine::ads::detail {

class AdCardView {
public:
    enum class Part { None, Close, Skip, Advert };

    // Shows the card as `state` describes it (builds the widgets the first time).
    void Show(const CardState& state);
    void Update(const CardState& state);
    void Hide();
    // The control under a screen point (pixels, origin bottom left).
    Part At(const Vector2& screenPoint) const;

private:
    void Build();

    Ref<GameObject> root_, close_, skip_, advert_, countdown_;
    Ref<Text> network_, countdownText_;
    int shownCountdown_ = -1;
};

}  // namespace engine::ads::detail
