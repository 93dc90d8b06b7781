// SniperScope: the sniper rifle's telescopic sight. Once the rifle is aimed and the view has zoomed in
// to the weapon's `zoomFOV`, the screen shows the scope's round field with a reticle in a black
// surround, and the rifle's own model is hidden (it would otherwise sit in the middle of the field).
// Drawn as an overlay under the HUD, so the figures and the touch buttons stay on top; leaving the
// aim, switching weapons or losing the rifle takes it away at once.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Canvas2D;
class MeshRenderer;
class RenderModule;
}  // namespace engine

namespace game {

class WeaponBehavior;

class SniperScope : public engine::Behaviour {
    CS_TYPE(SniperScope)
public:
    // The field's radius, as a fraction of the screen's height.
    float scopeRadius = 0.46f;
    // The scope shows once the view is within this many degrees of the weapon's zoomFOV.
    float showWithinFov = 3.0f;
    // Share of the radius over which the field's edge darkens into the surround.
    float edgeSoftness = 0.06f;
    engine::Color reticleColor{0.02f, 0.02f, 0.02f, 1.0f};
    engine::Color centreColor{0.85f, 0.1f, 0.08f, 1.0f};

    // The scope is on the screen this frame.
    bool Scoped() const { return scoped_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    bool ShouldShow() const;
    void SetScoped(bool scoped);
    void Connect();
    void Disconnect();
    void Draw(engine::Canvas2D& canvas, int width, int height) const;

    engine::Ref<WeaponBehavior> weapon_;
    std::vector<engine::Ref<engine::MeshRenderer>> model_;
    // The renderers that were showing when the scope came up: the ones to show again.
    std::vector<engine::Ref<engine::MeshRenderer>> hidden_;
    engine::RenderModule* render_ = nullptr;
    int pass_ = -1;
    bool scoped_ = false;
};

}  // namespace game
