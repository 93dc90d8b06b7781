// WeaponSelection: the weapon shop, between the main menu and the selection page. Three categories
// (1 primary, 2 secondary, 3 melee) are browsed on tabs; the weapon on display turns on its stand
// (a swipe sets how fast), with its stats panel, its price or owned state and one action
// button whose label is its state: "Buy", "Select" or "Selected". Secondary weapons (hand guns) are
// bought and equipped on their own three-gun panel (HandGunSelection). What lasts is in the store:
// the coins, which weapons are owned and which of each category is carried into the next mission.
//
// A weapon is stored as the carried one only while it is owned, whichever way the player leaves the
// shop. Stored coins below 0 and weapon statuses the game never writes are logged once and read as
// 0 coins and a locked weapon.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/touchkit/touchkit.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class WeaponSelection : public engine::Behaviour {
    CS_TYPE(WeaponSelection)
public:
    static inline engine::Ref<WeaponSelection> instance;

    engine::Ref<engine::Transform> WeaponParent;  // the stand that turns
    float rotateSpeed = 10.0f;                    // degrees per second
    int pIndex = 1, sIndex = 1, mIndex = 1;       // weapon on display per category, from 1
    std::vector<engine::Ref<engine::GameObject>> pWeapons, sWeapons, mWeapons;
    std::vector<engine::Ref<engine::GameObject>> pSpecs, sSpecs, mSpecs;
    int ActiveUpdate = 1;  // category on display
    engine::Ref<engine::GameObject> Lock;
    engine::Ref<engine::Text> Price;
    engine::Ref<engine::Text> ButtonText;
    std::vector<int> PrimaryPrices, SecPrices, MeleePrices;
    engine::Ref<engine::Text> MoneyText;
    std::vector<engine::Ref<engine::GameObject>> TypeButtons;  // the three tabs
    float typPosY = 0.0f;                                      // resting height of the tabs
    engine::Ref<engine::Text> gunNameTxt;
    std::vector<std::string> pGunNames;
    engine::Ref<engine::GameObject> handGunObj;
    engine::Ref<engine::GameObject> nextBtn, prevBtn;
    engine::Ref<engine::GameObject> continueBtn;
    engine::Ref<engine::GameObject> buyBtn;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void next();
    void prev();
    void SelUpdateType(int type);
    void BuyButtonAction();
    void Continue();
    void GotoMenu();
    void ShowHandGuns();
    void HideHandGuns();

    void updatePWeapon(bool updateonly, bool inc);
    void updateSWeapon(bool updateonly, bool inc);
    void updateMWeapon(bool updateonly, bool inc);

    // The stored coins, never below 0 (a negative stored value is logged once).
    int Coins();
    // Whether weapon `number` of `category` is owned; a status the game never writes is logged once.
    bool Owned(int category, int number);
    // Shows `coins` as the balance now.
    void ShowMoney(int coins);

private:
    struct Category;
    Category Of(int category);
    void Browse(int category, bool updateonly, bool inc);
    void HideAll();
    std::string Label() const;
    void SetLabel(const char* label);

    int shownMoney_ = -1;
    engine::TouchControlId gunSwipe_;  // resolved at creation
    std::set<std::string> reported_;   // stored values already logged as invalid
};

}  // namespace game
