// The UI module: fingers and shortcuts become presses, releases and clicks on the topmost control;
// drawing is handed to the renderer's overlay pass.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/detail/layout.h"
#include "engine/ui/ui.h"

#if CS_UI_DRAWS
#include "engine/render/render.h"
#include "engine/ui/detail/draw.h"
#endif

namespace engine {

using namespace ui_detail;

struct UiModule::Press {
    int finger = -1;  // -1: held by the control's shortcut
    Ref<GameObject> target;
    Ref<Selectable> selectable;
};

namespace {

bool StillPressable(const GameObject* target, const Selectable* s, bool hadSelectable) {
    if (!target || !target->activeInHierarchy()) return false;
    return !hadSelectable || (s && s->isActiveAndEnabled());
}

// The object a finger at `point` presses, if any.
GameObject* TargetAt(const Vector2& point) {
    Graphic* hit = UI::Raycast(point);
    return hit ? PressTargetOf(hit->gameObject()) : nullptr;
}

}  // namespace

UiModule::UiModule() {
    ConnectRenderer();
}

UiModule::~UiModule() {
#if CS_UI_DRAWS
    if (renderer_ && RenderModule::Current() == renderer_)
        static_cast<RenderModule*>(renderer_)->RemoveOverlayPass(overlayId_);
#endif
}

void UiModule::ConnectRenderer() {
#if CS_UI_DRAWS
    RenderModule* current = RenderModule::Current();
    if (current == renderer_) return;
    renderer_ = current;
    overlayId_ = -1;
    if (current)
        overlayId_ = current->AddOverlayPass(
            [](const RenderContext& context) { DrawUi(context.canvas, context.width, context.height); },
            kOverlayOrder);
#endif
}

void UiModule::Render() {
    ConnectRenderer();
}

void UiModule::Release(size_t index, bool inside) {
    const Press p = presses_[index];
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(index));
    UiPressDispatch::Up(p.target.Get(), p.selectable.Get(), inside);
}

void UiModule::PollInput() {
    ConnectRenderer();

    // A control hidden or switched off while held lets go (no click): a held fire button that
    // disappears with the HUD must not keep firing.
    for (size_t i = 0; i < presses_.size();) {
        const Press& p = presses_[i];
        if (!StillPressable(p.target.Get(), p.selectable.Get(), p.selectable.Index() != 0))
            Release(i, false);
        else
            ++i;
    }

    InputSystem* input = InputSystem::Current();
    if (!input) return;
    const auto pressOf = [&](int finger) {
        return std::find_if(presses_.begin(), presses_.end(),
                            [&](const Press& p) { return p.finger == finger; });
    };

    for (const Touch& t : input->touches()) {
        auto held = pressOf(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began: {
                if (held != presses_.end()) Release(static_cast<size_t>(held - presses_.begin()), false);
                GameObject* target = TargetAt(t.position);
                if (!target) break;  // open screen, or a plain widget: the finger stays free
                TouchKit::ClaimTouch(t.fingerId);
                Selectable* s = LiveComponent<Selectable>(*target);
                if (UiPressDispatch::Down(*target)) presses_.push_back({t.fingerId, target, s});
                break;
            }
            case TouchPhase::Ended:
                if (held != presses_.end()) {
                    const bool inside = TargetAt(t.position) == held->target.Get();
                    Release(static_cast<size_t>(held - presses_.begin()), inside);
                }
                break;
            case TouchPhase::Canceled:
                if (held != presses_.end()) Release(static_cast<size_t>(held - presses_.begin()), false);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                break;
        }
    }
    // Fingers that vanished without an end (a lost device) let go too.
    for (size_t i = 0; i < presses_.size();) {
        const int finger = presses_[i].finger;
        const bool present = finger < 0 || std::any_of(input->touches().begin(), input->touches().end(),
                                                       [&](const Touch& t) { return t.fingerId == finger; });
        if (!present)
            Release(i, false);
        else
            ++i;
    }

    // Shortcuts. Handles, since a press may switch controls on or off.
    shortcutControls_.clear();
    for (Selectable* s : Selectables())
        if (s->shortcutKey_.valid()) shortcutControls_.emplace_back(s);
    for (const Ref<Selectable>& ref : shortcutControls_) {
        Selectable* s = ref.Get();
        if (!s) continue;
        // The input system keeps a mouse button under its shortcut's own name ("mouse 0").
        bool down = input->GetKeyDown(s->shortcutKey_);
        const bool up = input->GetKeyUp(s->shortcutKey_);
        // A click on a widget is that widget's; a mouse shortcut takes the clicks on open screen.
        if (down && s->shortcutIsMouse_ && !TouchKit::MouseCaptured() &&
            UI::IsPointerOverUI(input->mousePosition()))
            down = false;
        auto held = std::find_if(presses_.begin(), presses_.end(),
                                 [&](const Press& p) { return p.finger < 0 && p.selectable.Get() == s; });
        if (down && held == presses_.end() && s->isActiveAndEnabled() &&
            UiPressDispatch::Down(*s->gameObject())) {
            presses_.push_back({-1, s->gameObject(), s});
            held = presses_.end() - 1;
        }
        if (up && held != presses_.end()) Release(static_cast<size_t>(held - presses_.begin()), true);
    }
}

std::shared_ptr<Texture> UI::Sprite(const AssetPath& path) {
#if CS_UI_DRAWS
    return SpriteTexture(path);
#else
    (void)path;
    return nullptr;
#endif
}

}  // namespace engine
