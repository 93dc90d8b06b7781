// HandGunSelection, WatchToUnlockWeapon and VideoCoins: see hand_gun_selection.h.
#include "game/menus/hand_gun_selection.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/menus/weapon_selection.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace {
constexpr const char* kEquipped = "EQUIPED";
constexpr const char* kEquip = "EQUIP";
// Guns are numbered from 1 to this count; SelectHandGun takes indices from 0 and adds 1.
constexpr int kGunCount = 3;
}  // namespace

CS_DEFINE_TYPE(HandGunSelection, engine::Behaviour)
void HandGunSelection::Reflect(engine::TypeBuilder<HandGunSelection>& t) {
    t.Field("costs", &HandGunSelection::costs)
        .Field("buy1Text", &HandGunSelection::buy1Text)
        .Field("buy2Text", &HandGunSelection::buy2Text)
        .Field("buy3Text", &HandGunSelection::buy3Text)
        .Field("gunIndx", &HandGunSelection::gunIndx)
        .Method("Buy1", &HandGunSelection::Buy1)
        .Method("Buy2", &HandGunSelection::Buy2)
        .Method("Buy3", &HandGunSelection::Buy3)
        .Method("SelectHandGun", &HandGunSelection::SelectHandGun);
}

// Asks the live shop first and falls back to the stored status key when no WeaponSelection exists,
// so the panel also works without that page.
bool HandGunSelection::Owned(int gun) const {
    if (WeaponSelection* shop = WeaponSelection::instance.Get()) return shop->Owned(Keys::kSecondary, gun);
    return Keys::WeaponStatus(Keys::kSecondary, gun).Get() == Keys::kUnlocked;
}

int HandGunSelection::Cost(int gun) const {
    // Gun 2 reads costs[1]. Gun 0 would give -1, which becomes a huge size_t, fails the range test
    // and yields 0 like any gun without an entry.
    const size_t i = static_cast<size_t>(gun - 1);
    return i < costs.size() ? costs[i] : 0;
}

engine::Text* HandGunSelection::LabelOf(int gun) const {
    const engine::Ref<engine::Text>* labels[] = {&buy1Text, &buy2Text, &buy3Text};
    // The range test comes before the array is indexed, so an unknown gun gives null, which
    // callers treat as no label to change.
    return gun >= 1 && gun <= kGunCount ? labels[gun - 1]->Get() : nullptr;
}

void HandGunSelection::Refresh(int gun) {
    if (engine::Text* label = LabelOf(gun)) label->text = Owned(gun) ? kEquip : std::to_string(Cost(gun));
}

void HandGunSelection::OnEnable() {
    // The labels are set up on the first enable only. Later enables keep what the Buy methods have
    // written since, such as which gun reads as equipped.
    if (shown_) return;
    shown_ = true;
    if (Owned(1))
        if (engine::Text* label = LabelOf(1)) label->text = kEquipped;
    Refresh(2);
    Refresh(3);
}

void HandGunSelection::Buy1() {
    // Gun 1 is not sold here: when it is not owned, the press is logged and nothing else happens.
    if (!Owned(1)) {
        engine::Log::Info("buy this gun");
        return;
    }
    engine::Log::Info("can use this gun");
    if (engine::Text* label = LabelOf(1)) label->text = kEquipped;
    Refresh(2);
    Refresh(3);
}

void HandGunSelection::Buy2() {
    // The second argument is the remaining priced gun, whose label must go back to "EQUIP" or its
    // price once this one is equipped.
    BuyOrEquip(2, 3);
}
void HandGunSelection::Buy3() {
    BuyOrEquip(3, 2);
}

void HandGunSelection::BuyOrEquip(int gun, int other) {
    WeaponSelection* shop = WeaponSelection::instance.Get();
    if (!Owned(gun)) {
        // The shop's own coin count is preferred; without a shop the stored total is used, with a
        // negative value read as 0.
        const int coins = shop ? shop->Coins() : std::max(0, Keys::TotalMoney.Get());
        if (coins < Cost(gun)) return;  // too few coins: nothing happens
        engine::Log::Info("bought this gun");
        // Reached only when the coins cover the price, so the new total cannot go below zero for a
        // price of zero or more. With 500 coins and a price of 300, the gun is marked unlocked and
        // 200 is stored and shown.
        Keys::WeaponStatus(Keys::kSecondary, gun).Set(Keys::kUnlocked);
        Keys::TotalMoney.Set(coins - Cost(gun));
        if (shop) shop->ShowMoney(coins - Cost(gun));
    } else {
        engine::Log::Info("can use this gun");
    }
    if (engine::Text* label = LabelOf(1)) label->text = kEquip;
    if (engine::Text* label = LabelOf(gun)) label->text = kEquipped;
    // A purchase and a plain equip both end here. The gun is owned by now in either case, which
    // keeps the rule that the stored selection names an owned gun.
    Refresh(other);
    Keys::SelWeapon(Keys::kSecondary).Set(gun);
}

void HandGunSelection::SelectHandGun(int indx) {
    if (indx < 0 || indx >= kGunCount) return;
    // The gun buttons also call this: a gun is carried only once it is owned.
    if (!Owned(indx + 1)) return;
    // The stored number counts from 1 while gunIndx keeps the index from 0: indx 1 stores gun 2.
    // Both are left unchanged when the index is out of range or the gun is not owned.
    Keys::SelWeapon(Keys::kSecondary).Set(indx + 1);
    gunIndx = indx;
}

CS_DEFINE_TYPE(WatchToUnlockWeapon, engine::Behaviour)
void WatchToUnlockWeapon::Reflect(engine::TypeBuilder<WatchToUnlockWeapon>& t) {
    t.Field("TotalViews", &WatchToUnlockWeapon::TotalViews)
        .Field("GunNum", &WatchToUnlockWeapon::GunNum)
        .Field("WatchText", &WatchToUnlockWeapon::WatchText)
        .Method("CheckCount", &WatchToUnlockWeapon::CheckCount)
        .Method("OnPointerDown", &WatchToUnlockWeapon::OnPointerDown)
        .Method("OnPointerUp", &WatchToUnlockWeapon::OnPointerUp);
}

void WatchToUnlockWeapon::Awake() {
    // Written once from TotalViews: a value of 5 reads "Watch 5 videos", then "to unlock" on a
    // second line.
    if (engine::Text* text = WatchText.Get())
        text->text = "Watch " + std::to_string(TotalViews) + " videos\nto unlock";
}

CS_DEFINE_TYPE(VideoCoins, engine::Behaviour)
void VideoCoins::Reflect(engine::TypeBuilder<VideoCoins>& t) {
    t.Method("WatchVideo", &VideoCoins::WatchVideo);
}

}  // namespace game
