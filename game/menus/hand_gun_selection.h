// HandGunSelection: the shop's three-gun panel for secondary weapons. Hand gun k (1 to 3) is
// secondary weapon k: its status key is "SWepStatus" + k and equipping it stores k under
// "SelWeapon2". Each gun's button is labelled "EQUIPED" (carried), "EQUIP" (owned) or its price.
// A gun is stored as the carried one only while it is owned.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Text;
}

namespace game {

class HandGunSelection : public engine::Behaviour {
    CS_TYPE(HandGunSelection)
public:
    std::vector<int> costs;  // prices of the three guns; entries 1 and 2 are used
    engine::Ref<engine::Text> buy1Text, buy2Text, buy3Text;

    void OnEnable() override;

    void Buy1();
    void Buy2();
    void Buy3();
    void SelectHandGun(int indx);

private:
    bool Owned(int gun) const;
    int Cost(int gun) const;
    engine::Text* LabelOf(int gun) const;
    // "EQUIP" when owned, else the price.
    void Refresh(int gun);
    // Buy2 and Buy3, which differ only in the gun.
    void BuyOrEquip(int gun, int other);

    int gunIndx = 0;
    bool shown_ = false;
};

// WatchToUnlockWeapon: the "watch videos to unlock" label of a locked weapon. Its count and press
// handlers do nothing; the label only says how many videos it would take.
class WatchToUnlockWeapon : public engine::Behaviour {
    CS_TYPE(WatchToUnlockWeapon)
public:
    int TotalViews = 0;
    int GunNum = 0;  // not used
    engine::Ref<engine::Text> WatchText;

    void Awake() override;
    void CheckCount() {}
    void OnPointerDown() {}
    void OnPointerUp() {}
};

// VideoCoins: the shop's "watch a video for coins" button, which does nothing.
class VideoCoins : public engine::Behaviour {
    CS_TYPE(VideoCoins)
public:
    void WatchVideo() {}
};

}  // namespace game
