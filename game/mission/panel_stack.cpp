// PanelStack: which panel is on top (see panel_stack.h).
#include "game/mission/panel_stack.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/player/fps_player.h"
#include "game/shell/exit_page_handler.h"

namespace game {

CS_DEFINE_TYPE(PanelStack, engine::Behaviour)
void PanelStack::Reflect(engine::TypeBuilder<PanelStack>& t) {
    t.Field("panels", &PanelStack::panels);
}

bool PanelStack::Validate(std::string& error) const {
    for (size_t i = 0; i < panels.size(); ++i) {
        // An empty entry is refused by its index, as the order of the list is the priority order.
        if (!panels[i]) {
            error = engine::Log::Concat("PanelStack panels entry ", i, " is not set");
            return false;
        }
    }
    return true;
}

// Returns true when `visit` stopped the walk, false when it reached the end. A missing exit dialog
// or an empty entry is skipped.
template <class Visit>
bool PanelStack::EachPanel(Visit visit) const {
    if (const ExitPageHandler* exit = ExitPageHandler::Instance.Get())
        if (engine::GameObject* dialog = exit->ExitPage_NoAd.Get())
            if (visit(dialog)) return true;
    for (const auto& panel : panels)
        if (engine::GameObject* p = panel.Get())
            if (visit(p)) return true;
    return false;
}

engine::GameObject* PanelStack::Top() const {
    engine::GameObject* top = nullptr;
    EachPanel([&](engine::GameObject* panel) {
        // The first active panel ends the walk: with the second and third entries up, the second
        // is on top. A panel under an inactive parent does not count as up.
        if (panel->activeInHierarchy()) top = panel;
        return top != nullptr;
    });
    return top;
}

bool PanelStack::PanelUp() {
    const ExitPageHandler* exit = ExitPageHandler::Instance.Get();
    // The exit dialog's own flag is asked first, so the answer holds in a scene without a stack.
    // With no world or no stack the result is then false.
    if (exit && exit->IsExitPageOpened) return true;
    engine::World* world = engine::World::CurrentOrNull();
    const PanelStack* stack = world ? world->FindObjectOfType<PanelStack>() : nullptr;
    return stack && stack->Top();
}

void PanelStack::Start() {
    // Over a mission the exit dialog holds the world still while it is open.
    if (ExitPageHandler* exit = ExitPageHandler::Instance.Get()) exit->HoldWorldWhileOpen();
    // A group on each panel lets one wait unseen without touching its own active state, which the
    // panel's owner keeps.
    EachPanel([](engine::GameObject* panel) {
        if (!panel->GetComponent<engine::CanvasGroup>()) panel->AddComponent<engine::CanvasGroup>();
        return false;
    });
    // Panels already up at the start are sorted out now rather than at the first LateUpdate.
    Arrange();
}

// Runs after the updates, so a panel opened or closed in an Update is arranged in the same frame.
void PanelStack::LateUpdate() { Arrange(); }

void PanelStack::Arrange() {
    const engine::GameObject* top = Top();
    EachPanel([&](engine::GameObject* panel) {
        auto* group = panel->GetComponent<engine::CanvasGroup>();
        // Covers a panel that had no group when Start ran, such as an exit dialog that came later.
        if (!group) group = panel->AddComponent<engine::CanvasGroup>();
        // With no panel up `top` is null and matches none, so every group is set to hidden. A
        // panel that opens next stays unseen until Arrange picks it.
        const bool onTop = panel == top;
        group->alpha = onTop ? 1.0f : 0.0f;
        group->interactable = onTop;
        group->blocksRaycasts = onTop;
        // False keeps the walk going: the panels below the top one must be hidden too.
        return false;
    });
    if (FPSPlayer* player = FPSPlayer::instance.Get()) player->CoverCrosshair(top != nullptr);
}

}  // namespace game
