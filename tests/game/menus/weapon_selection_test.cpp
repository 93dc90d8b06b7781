// The weapon shop on its real scene: its first opening, browsing and choosing, buying with and
// without enough coins, the hand-gun panel, the stand's swipe, and the guards against stored values
// the game never writes.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "game/menus/hand_gun_selection.h"
#include "game/menus/loading.h"
#include "game/menus/weapon_selection.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

// Opens the real shop scene on stored preferences and checks both what the page shows and what it
// writes back. A test first stores coins and ownership, then calls Open, then acts through the
// shop's or the hand-gun panel's methods. Weapon choices are kept as numbers counted from 1 under
// one key per category, and ownership as the text "Unlocked" under one key per weapon. Purchases
// must keep the coins, the ownership, the choice and the labels in agreement.
class Shop : public ::testing::Test {
protected:
    Shop() : h_(test::HarnessOptions{.registerTypes = game::RegisterGameTypes}) {}

    // Preferences that should affect the opening must be set before this call. It uses EXPECT
    // because ASSERT needs a function that returns nothing, so a missing shop is reported and then
    // still dereferenced.
    game::WeaponSelection& Open() {
        EXPECT_TRUE(h_.LoadScene("WeaponSelection")) << h_.lastError();
        h_.Step(2);
        shop_ = game::WeaponSelection::instance.Get();
        EXPECT_NE(shop_, nullptr);
        return *shop_;
    }
    std::string Label() { return shop_->ButtonText->text; }
    bool Shown(const engine::Ref<engine::GameObject>& o) { return o->activeInHierarchy(); }
    int Coins() { return h_.prefs().GetInt("TotalMoney"); }
    // Not a plain getter: each call shows the hand-gun panel again before returning its component.
    game::HandGunSelection& Guns() {
        shop_->ShowHandGuns();
        return *shop_->handGunObj->GetComponent<game::HandGunSelection>();
    }
    // Counts guns from 1, unlike SelectHandGun, which counts from 0. It goes through Guns, so
    // reading a label also shows the panel.
    std::string GunLabel(int gun) {
        const engine::Ref<engine::Text>* labels[] = {&Guns().buy1Text, &Guns().buy2Text, &Guns().buy3Text};
        return (*labels[gun - 1])->text;
    }

    test::Harness h_;
    game::WeaponSelection* shop_ = nullptr;
};

TEST_F(Shop, AFirstOpeningOwnsAndSelectsTheFirstWeaponOfEachCategory) {
    game::WeaponSelection& shop = Open();
    for (const char* key : {"SelWeapon1", "SelWeapon2", "SelWeapon3"})
        EXPECT_EQ(h_.prefs().GetInt(key), 1) << key;
    for (const char* key : {"PWepStatus1", "SWepStatus1", "MWepStatus1"})
        EXPECT_EQ(h_.prefs().GetString(key), "Unlocked") << key;
    EXPECT_EQ(shop.pIndex, 1);
    EXPECT_EQ(Label(), "Selected");
    EXPECT_FALSE(Shown(shop.prevBtn));
    EXPECT_TRUE(Shown(shop.pWeapons[0]));
    EXPECT_FALSE(Shown(shop.pWeapons[1]));
    EXPECT_EQ(shop.gunNameTxt->text, "ASSAULT RIFLE");
    EXPECT_EQ(shop.MoneyText->text, "0");
}

TEST_F(Shop, BuyingTakesExactlyThePriceAndOneCoinLessChangesNothing) {
    // One coin short of the price, the closest balance that must still be refused.
    h_.prefs().SetInt("TotalMoney", 599);  // the shotgun costs 600
    game::WeaponSelection& shop = Open();
    shop.next();
    EXPECT_EQ(Label(), "Buy");
    EXPECT_EQ(shop.Price->text, "600");
    EXPECT_TRUE(Shown(shop.Lock));
    shop.BuyButtonAction();
    EXPECT_TRUE(h_.log().Contains("Buy1599"));
    // This message marks a completed sale: it is missing here and appears once the balance reaches
    // 600.
    EXPECT_FALSE(h_.log().Contains("Buy2"));
    EXPECT_EQ(Coins(), 599);
    EXPECT_EQ(h_.prefs().GetString("PWepStatus2"), "");
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon1"), 1);
    EXPECT_EQ(Label(), "Buy");

    h_.prefs().SetInt("TotalMoney", 600);
    // The same press on the same open page now succeeds, so the balance is read at the press and
    // not remembered from the opening. 600 - 600 leaves exactly 0, and the purchase also selects
    // the weapon.
    shop.BuyButtonAction();
    EXPECT_TRUE(h_.log().Contains("Buy2"));
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(h_.prefs().GetString("PWepStatus2"), "Unlocked");
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon1"), 2);
    EXPECT_EQ(Label(), "Selected");
    EXPECT_FALSE(Shown(shop.Lock));
    // The coin text is checked after a frame has passed.
    h_.Step(1);
    EXPECT_EQ(shop.MoneyText->text, "0");
}

TEST_F(Shop, AnOwnedWeaponIsChosenWithoutCoinsAndTheMeleeTabEndsAtItsLastWeapon) {
    h_.prefs().SetString("MWepStatus2", "Unlocked");
    // Enough to notice a charge, since choosing an owned weapon must leave all 50.
    h_.prefs().SetInt("TotalMoney", 50);
    game::WeaponSelection& shop = Open();
    shop.SelUpdateType(3);
    EXPECT_EQ(shop.gunNameTxt->text, "") << "no primary weapon's name over a melee weapon";
    shop.next();
    EXPECT_EQ(Label(), "Select");
    shop.BuyButtonAction();
    EXPECT_EQ(Label(), "Selected");
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon3"), 2);
    EXPECT_EQ(Coins(), 50);
    shop.next();
    // The index goes 1, 2, 3 and then stays at 3. A limit taken from the five primary weapons
    // would let it reach 4.
    shop.next();  // already at the last melee weapon
    EXPECT_EQ(shop.mIndex, 3);
    EXPECT_FALSE(Shown(shop.nextBtn)) << "three melee weapons, five primary ones";
}

TEST_F(Shop, LeavingWithALockedPrimaryOnDisplayKeepsTheOwnedChoice) {
    game::WeaponSelection& shop = Open();
    shop.next();  // the shotgun, not owned
    // Changing tabs leaves the shotgun as the primary on display, so Continue has to tell what is
    // displayed from what is owned.
    shop.SelUpdateType(2);
    EXPECT_TRUE(Shown(shop.continueBtn)) << "the hand guns' tab offers to leave";
    shop.Continue();
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon1"), 1) << "the unowned shotgun is not carried";
}

TEST_F(Shop, HandGunsAreBoughtEquippedAndLabelled) {
    h_.prefs().SetInt("TotalMoney", 1000);
    game::WeaponSelection& shop = Open();
    game::HandGunSelection& guns = Guns();
    EXPECT_EQ(GunLabel(1), "EQUIPED");
    EXPECT_EQ(GunLabel(2), "400");
    EXPECT_EQ(GunLabel(3), "900");

    guns.Buy3();
    // Index 2 is the third gun. The purchase takes 1000 - 900 = 100 coins and stores the choice as
    // 3.
    guns.SelectHandGun(2);
    EXPECT_TRUE(h_.log().Contains("bought this gun"));
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(shop.MoneyText->text, "100");
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon2"), 3);
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon3"), 1) << "the melee choice stays";
    EXPECT_EQ(GunLabel(1), "EQUIP");
    EXPECT_EQ(GunLabel(3), "EQUIPED");

    // The same pair of calls as a successful purchase, but 100 is below the price of 400, so
    // neither the coins nor the equipped gun may change.
    guns.Buy2();  // 100 coins are too few for gun 2
    guns.SelectHandGun(1);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon2"), 3) << "an unowned gun is never carried";
    EXPECT_EQ(GunLabel(2), "400");

    guns.Buy1();
    guns.SelectHandGun(0);
    EXPECT_TRUE(h_.log().Contains("can use this gun"));
    EXPECT_EQ(h_.prefs().GetInt("SelWeapon2"), 1);
    EXPECT_EQ(GunLabel(1), "EQUIPED");
    EXPECT_EQ(GunLabel(3), "EQUIP");
    // The watch-to-unlock label says how many videos.
    EXPECT_EQ(h_.world().FindByPath("ShopCanvas/HandGuns/Gun3/Watch")->GetComponent<engine::Text>()->text,
              "Watch 3 videos\nto unlock");
}

TEST_F(Shop, SwipesSetTheStandsTurningSpeedWithinItsCap) {
    game::WeaponSelection& shop = Open();
    EXPECT_EQ(shop.rotateSpeed, 10.0f);
    auto* swipe = h_.world().FindObjectOfType<engine::GunSwipe>();
    ASSERT_NE(swipe, nullptr);
    // Speed is the axis times -50, held within the cap: -1 gives 50, 0.5 gives -25, and 30 would
    // give -1500 but stops at -500.
    const std::pair<float, float> cases[] = {{-1.0f, 50.0f}, {30.0f, -500.0f}, {0.5f, -25.0f}};
    for (const auto& [axis, speed] : cases) {
        swipe->horizontal = axis;
        // Called directly instead of stepping a frame, so the axis value set above is the one it
        // reads.
        shop.Update();
        EXPECT_FLOAT_EQ(shop.rotateSpeed, speed) << axis;
    }
    // Zero means no swipe, not a stop, so the speed from the last case remains.
    swipe->horizontal = 0.0f;
    shop.Update();
    EXPECT_FLOAT_EQ(shop.rotateSpeed, -25.0f) << "the stand keeps its last speed";
}

TEST_F(Shop, StoredValuesTheGameNeverWritesUnlockNothingAndAreLoggedOnce) {
    // The debt is shown as 0 but stays stored as -500; the page doesn't rewrite it.
    h_.prefs().SetInt("TotalMoney", -500);
    h_.prefs().SetString("PWepStatus3", "yes");
    game::WeaponSelection& shop = Open();
    // Several frames give a warning made on every read the chance to repeat, which the counts at
    // the end would catch.
    h_.Step(3);
    EXPECT_EQ(shop.MoneyText->text, "0");
    shop.next();
    shop.next();  // the sniper rifle
    EXPECT_EQ(Label(), "Buy");
    // Leaving the sniper rifle and returning displays its bad status a second time, yet only one
    // warning may be logged.
    shop.prev();
    shop.next();
    shop.BuyButtonAction();
    EXPECT_EQ(h_.prefs().GetInt("TotalMoney"), -500) << "nothing is bought with a debt";
    EXPECT_EQ(h_.log().CountContaining("stored TotalMoney -500"), 1);
    EXPECT_EQ(h_.log().CountContaining("stored PWepStatus3 \"yes\""), 1);
}

}  // namespace
