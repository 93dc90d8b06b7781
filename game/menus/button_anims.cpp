// ButtonAnims: see button_anims.h.
#include "game/menus/button_anims.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"

namespace game {

CS_DEFINE_TYPE(ButtonAnims, engine::Behaviour)
void ButtonAnims::Reflect(engine::TypeBuilder<ButtonAnims>& t) {
    t.Field("blackScreen", &ButtonAnims::blackScreen)
        .Field("_blackTexture", &ButtonAnims::_blackTexture)
        .Field("mb_IsOnStart", &ButtonAnims::mb_IsOnStart)
        .Method("CallAllAnims", &ButtonAnims::CallAllAnims)
        .Method("ReverseAll", &ButtonAnims::ReverseAll);
}

namespace {
// Walks depth first and adds a parent's widget before those of its children. `t` itself is not
// looked at, so a MoveUIBase on the ButtonAnims object is left out.
void Collect(engine::Transform* t, std::vector<engine::Ref<MoveUIBase>>& out) {
    for (size_t i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        if (auto* m = child->gameObject()->GetComponent<MoveUIBase>()) out.emplace_back(m);
        Collect(child, out);
    }
}
}  // namespace

void ButtonAnims::Start() {
    _buttons.clear();
    // Must run before CallAllAnims, which walks this list. Widgets added below the object later
    // are not picked up until Start runs again.
    Collect(transform(), _buttons);
    if (mb_IsOnStart) CallAllAnims();
}

void ButtonAnims::ShowOverlay(bool show) {
    engine::GameObject* overlay = _blackTexture.Get();
    // The overlay is optional, and it may carry an Image, a ScreenTexture or both. The components
    // are switched, not the object, so its active state is left alone.
    if (!overlay) return;
    if (auto* image = overlay->GetComponent<engine::Image>()) image->SetEnabled(show);
    if (auto* texture = overlay->GetComponent<engine::ScreenTexture>()) texture->SetEnabled(show);
}

void ButtonAnims::CallAllAnims() {
    engine::Log::Info("showanims");
    if (blackScreen) ShowOverlay(true);
    // A reference that no longer resolves to a widget is skipped, so the others still play.
    for (const auto& b : _buttons)
        if (MoveUIBase* m = b.Get()) m->CallStart();
}

void ButtonAnims::ReverseAll() {
    if (blackScreen) ShowOverlay(false);
    for (const auto& b : _buttons)
        if (MoveUIBase* m = b.Get()) m->Reverse();
}

}  // namespace game
