// GameManager: the mission HUD it drives every frame (the weapon in hand and its figures, the cell's
// charge), the tutorial of mission 1, the cell and help panels' buttons and the rising pop-up text.
#include <string>

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/touchkit/touchkit.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/mission/cell.h"
#include "game/mission/game_manager.h"
#include "game/player/fps_player.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Log = engine::Log;

namespace {

void SetShown(engine::GameObject* object, bool shown) {
    object->SetActive(shown);
}
void SetShown(engine::Component* widget, bool shown) {
    widget->gameObject()->SetActive(shown);
}

}  // namespace

void GameManager::Update() {
    if (chargingHUD && chargingHUD->activeInHierarchy()) {
        const Cell* cell = Cell::instance.Get();
        if (cell && ChargeStatus && cell->ChargeTime > 0.0f)
            ChargeStatus->fillAmount = 1.0f - cell->timeleft / cell->ChargeTime;
    }
    ShowWeaponInHand();
    if (SelectedLevel == 1) TutorialInput();
}

void GameManager::ShowWeaponInHand() {
    PlayerWeapons* inventory = PlayerWeapons::instance.Get();
    if (!inventory) {
        if (AmmoText) AmmoText->text = engine::Log::Concat(curBulletsLeft, "/", curAmmo);
        return;
    }
    // The HUD follows the inventory however the weapon changed (keys, wheel, pickups, a drop, the
    // holster), not only through the HUD's own buttons.
    const int slot = inventory->CurrentSlot();
    constexpr int kMeleeSlot = 3, kGrenadeHudSlot = 4;
    int hudSlot = slot;
    if (slot != 0 && slot == inventory->GrenadeSlot())
        hudSlot = kGrenadeHudSlot;
    else if (slot < 0 || slot > kMeleeSlot)
        hudSlot = 0;

    const size_t entry = static_cast<size_t>(hudSlot - 1);
    const bool icon = hudSlot > 0 && entry < wepSprites.size();
    if (curwepIcon) {
        SetShown(curwepIcon.Get(), icon);
        // A slot holds whichever weapon of its category the shop gave it: show that weapon's own
        // icon when it has one, the slot's otherwise.
        const WeaponBehavior* inHand = inventory->BehaviorInHand();
        if (icon) {
            curwepIcon->sprite = inHand && !inHand->IdentityFields().hudIcon.empty()
                                     ? inHand->IdentityFields().hudIcon
                                     : wepSprites[entry];
        }
    }
    if (!AmmoText) return;
    // Melee and empty hands have no figure; a grenade shows how many are left.
    const bool figure = hudSlot != 0 && hudSlot != kMeleeSlot;
    SetShown(AmmoText.Get(), figure);
    if (hudSlot == kGrenadeHudSlot) {
        const WeaponBehavior* grenade = inventory->BehaviorInHand();
        AmmoText->text = std::to_string(grenade ? grenade->MagazineFields().ammo : 0);
    } else if (figure) {
        AmmoText->text = engine::Log::Concat(curBulletsLeft, "/", curAmmo);
    }
}

void GameManager::TutorialInput() {
    if (engine::Input::DeviceInUse() == engine::InputDevice::Desktop) {
        DesktopTutorialInput();
        return;
    }
    // The primary pointer: the first touch that began this frame (the mouse is a touch on a desktop).
    std::optional<float> pressX;
    for (int i = 0; i < engine::Input::touchCount() && !pressX; ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        if (t.phase == engine::TouchPhase::Began) pressX = t.position.x;
    }
    if (!pressX) return;
    const float halfWidth = static_cast<float>(static_cast<int>(engine::Input::ScreenSize().x) / 2);
    if (Help1 && Help1->activeSelf() && *pressX > halfWidth) {
        Help1->SetActive(false);
        Invoke("HelpMove", 1.0f);
    }
    if (Help2 && Help2->activeSelf() && *pressX < halfWidth) {
        Help2->SetActive(false);
        Invoke("showShootHelp", 2.0f);
    }
}

void GameManager::DesktopTutorialInput() {
    // Each step waits for what it teaches: the look step for the mouse (or the look stick), the
    // move step for a movement key (or the move stick), the switch step for a weapon key.
    namespace Input = engine::Input;
    const TutorialNames& n = tutorialNames_;
    if (Help1 && Help1->activeSelf() &&
        (Input::GetAxisRaw(n.mouseX) != 0.0f || Input::GetAxisRaw(n.mouseY) != 0.0f ||
         Input::GetAxis(n.lookX) != 0.0f || Input::GetAxis(n.lookY) != 0.0f)) {
        Help1->SetActive(false);
        Invoke("HelpMove", 1.0f);
    }
    if (Help2 && Help2->activeSelf()) {
        bool moved = Input::GetAxis(n.moveX) != 0.0f || Input::GetAxis(n.moveY) != 0.0f;
        // A key already held when the step shows moves the player too.
        for (const engine::ButtonId key : n.moves) moved = moved || Input::GetButton(key);
        if (moved) {
            Help2->SetActive(false);
            Invoke("showShootHelp", 2.0f);
        }
    }
    if (Help4 && Help4->activeSelf()) {
        bool switched = Input::GetAxis(n.wheel) != 0.0f;
        for (const engine::ButtonId key : n.switches) switched = switched || Input::GetButtonDown(key);
        if (switched) hideSwitchHelp();
    }
}

void GameManager::HelpMove() {
    SetShown(Help2.Get(), true);
}

void GameManager::showShootHelp() {
    SetShown(Help3.Get(), true);
    engine::Time::SetTimeScale(0.0f);
}

void GameManager::hideShootHelp() {
    SetShown(Help3.Get(), false);
    engine::Time::SetTimeScale(1.0f);
    SetShown(nextwepIcon.Get(), true);
    Invoke("showSwitchHelp", 2.0f);
}

void GameManager::showSwitchHelp() {
    SetShown(Help4.Get(), true);
    engine::Time::SetTimeScale(0.0f);
}

void GameManager::hideSwitchHelp() {
    SetShown(Help4.Get(), false);
    engine::Time::SetTimeScale(1.0f);
}

void GameManager::cellActions() {
    if (Cell* cell = Cell::instance.Get()) {
        if (cell->State == CellState::Charged)
            cell->Collect();
        else if (cell->State == CellState::Static)
            cell->StartCharging();
    }
    SetShown(CellActivator.Get(), false);
    SetShown(CellCollector.Get(), false);
}

void GameManager::ShowLevelHelp(bool show) {
    SetShown(Level1Help.Get(), show);
    PauseForAction(show);
}

void GameManager::DelayedLevelHelp() {
    ShowLevelHelp(true);
}

engine::Routine GameManager::TextPop(std::string text, float time) {
    if (!PopUpTextRef || !CanvasMain) co_return;
    engine::GameObject* copy = engine::Instantiate(PopUpTextRef->gameObject(), CanvasMain->transform());
    engine::Ref<engine::GameObject> handle = copy;
    if (auto* label = copy->GetComponent<engine::Text>()) label->text = text;
    copy->SetActive(true);
    const float y = copy->transform()->localPosition().y;
    engine::Tween::MoveTo(copy, {.y = y + 30.0f}, {.time = 1.5f, .ease = engine::Ease::InOutSine});
    co_await engine::Seconds(time);
    if (handle) engine::Destroy(handle.Get());
}

}  // namespace game
