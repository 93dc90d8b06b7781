// DamageIndicator: where a hit came from. When the player is hurt by an attacker, a red arc shows at
// the edge of the view on the attacker's side (ahead at the top, behind at the bottom, left and right
// at the sides) and fades out; while it fades it keeps pointing at where the attacker stood as the
// player turns. Both HUDs show it: it is no control, and a player shot from behind needs it most.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Image;
}

namespace game {

class DamageIndicator : public engine::Behaviour {
    CS_TYPE(DamageIndicator)
public:
    // The arc, drawn at the screen's centre and moved out to the edge by this component.
    engine::Ref<engine::Image> arc;
    // Seconds an arc takes to fade out.
    float fadeSeconds = 1.2f;
    // Its distance from the centre, in canvas units.
    float radius = 300.0f;
    // Opacity right after a hit.
    float startAlpha = 0.85f;

    // The attacker's bearing from the view, in degrees: 0 ahead, 90 to the right, 180 behind.
    static float Bearing(const engine::Vector3& eye, const engine::Vector3& forward, const engine::Vector3& right,
                         const engine::Vector3& attacker);
    void ShowHitFrom(const engine::Vector3& attacker);
    float shownAlpha() const { return alpha_; }

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Place();
    engine::Vector3 from_{0.0f};
    float alpha_ = 0.0f;
};

}  // namespace game
