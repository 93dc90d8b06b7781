// Screen overlays (see screen_overlay.h).
#include "game/player/screen_overlay.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/layers.h"

namespace game {

namespace {
// Screen overlays live on their own layer, in front of everything at the middle of the screen.
constexpr int kOverlayLayer = Layers::kOverlay;
const engine::Vector3 kScreenCentre(0.5f, 0.5f, 1000.0f);
}  // namespace

engine::ScreenTexture* CoverScreen(engine::Behaviour& owner, engine::Color color,
                                   std::shared_ptr<engine::Texture> texture) {
    // Opaque: the shown alpha is the element's tint alone, not the tint times the pixel.
    texture->SetPixel(0, 0, engine::Color(color.r, color.g, color.b, 1.0f));
    texture->Apply();
    owner.gameObject()->SetLayer(kOverlayLayer);
    owner.transform()->SetPosition(kScreenCentre);
    auto* screen = owner.GetComponent<engine::ScreenTexture>();
    if (!screen) screen = owner.gameObject()->AddComponent<engine::ScreenTexture>();
    screen->runtimeTexture = std::move(texture);
    return screen;
}

}  // namespace game
