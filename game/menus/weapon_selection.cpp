// WeaponSelection: see weapon_selection.h.
#include "game/menus/weapon_selection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/touchkit/touchkit.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/audio_manager.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace {

// Runs the shop page around one index per category and the category on display. Arrows and tabs
// all lead to Browse, which moves or keeps the index, redraws the page and sets the button's label
// from what is stored. BuyButtonAction then acts on that label, writes the purchase or choice to
// the store and updates the page. Start must store the default choices and unlock each first
// weapon before the first Browse, because Browse reads both.
constexpr const char* kBuy = "Buy";
constexpr const char* kSelect = "Select";
constexpr const char* kSelected = "Selected";

// A swipe sets the turning speed: this many degrees per second per unit of the swipe's axis, the
// other way round (a swipe to the left turns the stand to the right), within the cap.
constexpr float kSwipeSpeed = -50.0f;
constexpr float kMaxTurnSpeed = 500.0f;
// The tab on display stands this much higher than the others.
constexpr float kTabRaise = 5.0f;
constexpr float kTabRaiseTime = 0.2f;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->text = value;
}

}  // namespace

// One category's lists and keys, so the three browse the same way.
struct WeaponSelection::Category {
    int number;
    // The pointers lead to the shop's own members, so a step through `index` changes pIndex,
    // sIndex or mIndex itself. A Category must therefore not outlive the WeaponSelection that made
    // it.
    int* index;
    std::vector<engine::Ref<engine::GameObject>>* models;
    std::vector<engine::Ref<engine::GameObject>>* specs;
    std::vector<int>* prices;
    int count() const { return static_cast<int>(models->size()); }
    int price(int n) const {
        // Weapons count from 1 and the list from 0, so weapon 3 reads entry 2. A number outside
        // the list costs 0 rather than reading past its end.
        return n >= 1 && n <= static_cast<int>(prices->size()) ? (*prices)[static_cast<size_t>(n - 1)] : 0;
    }
};

CS_DEFINE_TYPE(WeaponSelection, engine::Behaviour)
void WeaponSelection::Reflect(engine::TypeBuilder<WeaponSelection>& t) {
    t.Field("WeaponParent", &WeaponSelection::WeaponParent)
        .Field("rotateSpeed", &WeaponSelection::rotateSpeed)
        .Field("pIndex", &WeaponSelection::pIndex)
        .Field("sIndex", &WeaponSelection::sIndex)
        .Field("mIndex", &WeaponSelection::mIndex)
        .Field("pWeapons", &WeaponSelection::pWeapons)
        .Field("sWeapons", &WeaponSelection::sWeapons)
        .Field("mWeapons", &WeaponSelection::mWeapons)
        .Field("pSpecs", &WeaponSelection::pSpecs)
        .Field("sSpecs", &WeaponSelection::sSpecs)
        .Field("mSpecs", &WeaponSelection::mSpecs)
        .Field("ActiveUpdate", &WeaponSelection::ActiveUpdate)
        .Field("Lock", &WeaponSelection::Lock)
        .Field("Price", &WeaponSelection::Price)
        .Field("ButtonText", &WeaponSelection::ButtonText)
        .Field("PrimaryPrices", &WeaponSelection::PrimaryPrices)
        .Field("SecPrices", &WeaponSelection::SecPrices)
        .Field("MeleePrices", &WeaponSelection::MeleePrices)
        .Field("MoneyText", &WeaponSelection::MoneyText)
        .Field("TypeButtons", &WeaponSelection::TypeButtons)
        .Field("typPosY", &WeaponSelection::typPosY)
        .Field("gunNameTxt", &WeaponSelection::gunNameTxt)
        .Field("pGunNames", &WeaponSelection::pGunNames)
        .Field("handGunObj", &WeaponSelection::handGunObj)
        .Field("nextBtn", &WeaponSelection::nextBtn)
        .Field("prevBtn", &WeaponSelection::prevBtn)
        .Field("continueBtn", &WeaponSelection::continueBtn)
        .Field("buyBtn", &WeaponSelection::buyBtn)
        .Method("next", &WeaponSelection::next)
        .Method("prev", &WeaponSelection::prev)
        .Method("SelUpdateType", &WeaponSelection::SelUpdateType)
        .Method("BuyButtonAction", &WeaponSelection::BuyButtonAction)
        .Method("Continue", &WeaponSelection::Continue)
        .Method("GotoMenu", &WeaponSelection::GotoMenu)
        .Method("ShowHandGuns", &WeaponSelection::ShowHandGuns)
        .Method("HideHandGuns", &WeaponSelection::HideHandGuns);
}

// Browse uses one index for a category's models, stats and prices, so these lists must be equally
// long. The first failed check fills `error` and ends the search. TypeButtons is not checked here,
// which is why the code that reads it tests its size.
bool WeaponSelection::Validate(std::string& error) const {
    const std::pair<const char*, bool> checks[] = {
        {"pWeapons, pSpecs and PrimaryPrices",
         pWeapons.size() == pSpecs.size() && pWeapons.size() == PrimaryPrices.size()},
        {"sWeapons, sSpecs and SecPrices",
         sWeapons.size() == sSpecs.size() && sWeapons.size() == SecPrices.size()},
        {"mWeapons, mSpecs and MeleePrices",
         mWeapons.size() == mSpecs.size() && mWeapons.size() == MeleePrices.size()},
        {"pWeapons and pGunNames", pWeapons.size() == pGunNames.size()},
    };
    for (const auto& [what, ok] : checks)
        if (!ok) {
            error = std::string(what) + " must have one entry per weapon";
            return false;
        }
    return true;
}

// A number that is neither secondary nor melee yields the primary category. SelUpdateType turns
// away numbers out of range before it calls Browse.
WeaponSelection::Category WeaponSelection::Of(int category) {
    switch (category) {
        case Keys::kSecondary:
            return {Keys::kSecondary, &sIndex, &sWeapons, &sSpecs, &SecPrices};
        case Keys::kMelee:
            return {Keys::kMelee, &mIndex, &mWeapons, &mSpecs, &MeleePrices};
        default:
            return {Keys::kPrimary, &pIndex, &pWeapons, &pSpecs, &PrimaryPrices};
    }
}

void WeaponSelection::Awake() {
    instance = this;
    gunSwipe_ = engine::TouchKit::FindControlId("GunSwipe");
}

void WeaponSelection::OnDestroy() {
    // Cleared only while it still points here, so another shop that has since taken over
    // `instance` keeps it.
    if (instance.Get() == this) instance = {};
}

void WeaponSelection::Start() {
    // A stored 3 becomes 4 here and 3 again after the step back below; with only two weapons in
    // the list, Browse would hold it at 2.
    pIndex = Keys::SelWeapon(Keys::kPrimary).Get() + 1;
    if (AudioManager* audio = AudioManager::instance.Get()) audio->StopMusic(false);
    for (int category : {Keys::kPrimary, Keys::kSecondary, Keys::kMelee}) {
        // A choice made earlier is kept, and only a category without one gets weapon 1. That
        // weapon's status is written on every start, so each category has at least one owned
        // weapon.
        if (!Keys::SelWeapon(category).Exists()) Keys::SelWeapon(category).Set(1);
        Keys::WeaponStatus(category, 1).Set(Keys::kUnlocked);
    }
    HideAll();
    // One step back from one past the stored choice lands on the stored choice, clamped to the list.
    updatePWeapon(false, false);
    if (!TypeButtons.empty())
        if (engine::GameObject* tab = TypeButtons.front().Get())
            typPosY = tab->transform()->localPosition().y;
    // Has to come after typPosY is read, since it moves the tabs to that height.
    SelUpdateType(Keys::kPrimary);
}

void WeaponSelection::Update() {
    if (engine::Transform* stand = WeaponParent.Get())
        stand->Rotate(engine::Vector3(0.0f, rotateSpeed * engine::Time::deltaTime(), 0.0f));
    if (engine::TouchKit::Find(gunSwipe_)) {
        const float axis = engine::TouchKit::GetAxis(gunSwipe_, engine::TouchAxis::Horizontal);
        // An axis of -2 gives 100 degrees per second, while 12 would give -600 and is held at
        // -500. A zero axis is ignored, so the stand keeps its last speed once the swipe ends.
        if (axis != 0.0f) rotateSpeed = std::clamp(axis * kSwipeSpeed, -kMaxTurnSpeed, kMaxTurnSpeed);
    }
    ShowMoney(Coins());
}

void WeaponSelection::ShowMoney(int coins) {
    // Rebuilt only when the balance changes: a steady page allocates nothing.
    if (coins == shownMoney_) return;
    // The field starts at -1, which Coins never returns, so the first call writes the text even
    // for a balance of 0.
    shownMoney_ = coins;
    SetText(MoneyText, std::to_string(coins));
}

int WeaponSelection::Coins() {
    const int stored = Keys::TotalMoney.Get();
    if (stored >= 0) return stored;
    // The insert succeeds only the first time, so the warning appears once although Update asks
    // for the coins on every frame. The stored value itself is left as it is.
    if (reported_.insert(Keys::TotalMoney.name).second)
        engine::Log::Warning("stored TotalMoney ", stored, " is below 0; the shop counts 0 coins");
    return 0;
}

bool WeaponSelection::Owned(int category, int number) {
    const Keys::StringKey key = Keys::WeaponStatus(category, number);
    const std::string status = key.Get();
    if (status == Keys::kUnlocked) return true;
    // An empty status is the normal state of a weapon not yet bought, so it counts as locked
    // without a warning.
    if (!status.empty() && reported_.insert(key.name).second)
        engine::Log::Warning("stored ", key.name, " \"", status,
                             "\" is neither empty nor Unlocked; the weapon stays locked");
    return false;
}

// Covers the models and stats of all three categories, so Browse need not know what was shown
// before. The hand gun panel is not in these lists; HideHandGuns closes it.
void WeaponSelection::HideAll() {
    for (auto* list : {&pWeapons, &sWeapons, &mWeapons, &pSpecs, &sSpecs, &mSpecs})
        for (const auto& o : *list) SetShown(o, false);
}

void WeaponSelection::next() {
    Browse(ActiveUpdate, false, true);
}
void WeaponSelection::prev() {
    Browse(ActiveUpdate, false, false);
}
void WeaponSelection::updatePWeapon(bool updateonly, bool inc) {
    Browse(Keys::kPrimary, updateonly, inc);
}
void WeaponSelection::updateSWeapon(bool updateonly, bool inc) {
    Browse(Keys::kSecondary, updateonly, inc);
}
void WeaponSelection::updateMWeapon(bool updateonly, bool inc) {
    Browse(Keys::kMelee, updateonly, inc);
}

// With `updateonly` the index keeps its place and `inc` has no effect; the page is only redrawn,
// as after a purchase or a change of tab.
void WeaponSelection::Browse(int number, bool updateonly, bool inc) {
    const Category c = Of(number);
    // An empty list counts as one weapon, because clamp needs an upper bound no lower than its
    // lower one. The size tests further down then keep the empty list from being read.
    const int count = std::max(1, c.count());
    // Browsing stops at the ends and does not wrap: from weapon 3 of 3, a step forward gives 4 and
    // the clamp returns it to 3.
    if (!updateonly) *c.index += inc ? 1 : -1;
    *c.index = std::clamp(*c.index, 1, count);
    const int index = *c.index;
    SetShown(nextBtn, index != count);
    SetShown(prevBtn, index != 1);

    HideAll();
    const size_t i = static_cast<size_t>(index - 1);
    // Secondary weapons have their own panel in place of a model and stats, but the lock, price
    // and buttons below still follow sIndex.
    if (number == Keys::kSecondary) {
        SetShown(handGunObj, true);
    } else {
        if (i < c.models->size()) SetShown((*c.models)[i], true);
        if (i < c.specs->size()) SetShown((*c.specs)[i], true);
        // The big name is the primary weapons' own; a melee weapon is named by its stats panel, and
        // the name of the last primary weapon browsed must not stay over it.
        SetText(gunNameTxt, number == Keys::kPrimary && i < pGunNames.size() ? pGunNames[i] : std::string());
    }

    // Melee shows and hides the buy and continue buttons as the other two categories do, so the
    // page never offers to leave with the buttons of a category no longer on display.
    if (Owned(number, index)) {
        SetShown(Lock, false);
        SetShown(buyBtn, false);
        SetShown(continueBtn, true);
        SetLabel(kSelect);
    } else {
        SetShown(Lock, true);
        SetShown(buyBtn, true);
        SetShown(continueBtn, false);
        SetText(Price, std::to_string(c.price(index)));
        SetLabel(kBuy);
    }
    // Comes last so that it replaces the label set above. BuyButtonAction has no branch for this
    // label, so pressing the button on the carried weapon does nothing.
    if (index == Keys::SelWeapon(number).Get()) SetLabel(kSelected);
}

std::string WeaponSelection::Label() const {
    const engine::Text* t = ButtonText.Get();
    return t ? t->text : std::string();
}
void WeaponSelection::SetLabel(const char* label) {
    if (engine::Text* t = ButtonText.Get()) t->text = label;
}

void WeaponSelection::SelUpdateType(int type) {
    if (type < Keys::kPrimary || type > Keys::kMelee) {
        engine::Log::Warning("SelUpdateType ", type, " is not a weapon category");
        return;
    }
    // The arrows and the buy button act on this category, so it changes together with the page.
    ActiveUpdate = type;
    // Redraws without a step, so each tab returns to the weapon last browsed there.
    Browse(type, true, true);
    for (const auto& ref : TypeButtons) {
        engine::GameObject* tab = ref.Get();
        if (!tab) continue;
        // A raise still under way is stopped first, or it would go on moving a tab that has just
        // been put back to its resting height.
        engine::Tween::Stop(tab);
        engine::Vector3 p = tab->transform()->localPosition();
        p.y = typPosY;
        tab->transform()->SetLocalPosition(p);
        if (auto* shadow = tab->GetComponent<engine::Shadow>()) shadow->SetEnabled(false);
    }
    // Categories count from 1 and tabs from 0: melee, 3, uses entry 2 and needs at least three
    // entries. With fewer, the page still changes but no tab is raised.
    if (static_cast<size_t>(type) <= TypeButtons.size())
        if (engine::GameObject* tab = TypeButtons[static_cast<size_t>(type - 1)].Get()) {
            engine::Tween::MoveTo(tab, {.y = typPosY + kTabRaise},
                                  {.time = kTabRaiseTime, .ease = engine::Ease::InCubic});
            if (auto* shadow = tab->GetComponent<engine::Shadow>()) shadow->SetEnabled(true);
        }
}

void WeaponSelection::BuyButtonAction() {
    const Category c = Of(ActiveUpdate);
    const int index = *c.index;
    // The label decides the action, so the texts compared here must be the very constants Browse
    // writes. "Selected", or the empty label of an unset ButtonText, matches neither branch.
    const std::string label = Label();
    if (label == kSelect) {
        Keys::SelWeapon(c.number).Set(index);
        SetLabel(kSelected);
    } else if (label == kBuy) {
        const int coins = Coins();
        if (c.number == Keys::kPrimary) engine::Log::Info("Buy1", coins);
        const int price = c.price(index);
        if (coins < price) return;  // too few coins: nothing changes
        // Coins equal to the price are enough: 300 coins for a price of 300 leave 0. The weapon
        // bought also becomes the carried one of its category.
        Keys::TotalMoney.Set(coins - price);
        Keys::WeaponStatus(c.number, index).Set(Keys::kUnlocked);
        Keys::SelWeapon(c.number).Set(index);
        if (c.number == Keys::kPrimary) engine::Log::Info("Buy2");
        // Must follow the store writes: Owned now finds the weapon unlocked, so the lock and buy
        // button give way to the continue button.
        Browse(c.number, true, true);
        SetLabel(kSelected);
        // Shows the new balance at once instead of waiting for the next Update.
        ShowMoney(Coins());
    }
}

// Looks at the primary weapon last browsed, even when another tab is open. The stored secondary
// and melee choices change only through the buy button.
void WeaponSelection::Continue() {
    // Only an owned weapon is carried: browsing to a locked one and leaving keeps the stored choice.
    if (Owned(Keys::kPrimary, pIndex)) Keys::SelWeapon(Keys::kPrimary).Set(pIndex);
    engine::Log::Info(Keys::SelWeapon(Keys::kPrimary).Get());
    engine::SceneManager::LoadSceneAsync("LevelSelection");
}

// Stores nothing on the way out, so a weapon merely browsed to is not carried.
void WeaponSelection::GotoMenu() {
    engine::SceneManager::LoadScene("Menu");
}

void WeaponSelection::ShowHandGuns() {
    SetShown(handGunObj, true);
}

void WeaponSelection::HideHandGuns() {
    SetShown(handGunObj, false);
    // Puts the page back on the primary category, so the arrows and the buy button no longer act
    // on the hand guns.
    SelUpdateType(Keys::kPrimary);
}

}  // namespace game
