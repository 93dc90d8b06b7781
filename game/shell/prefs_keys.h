// The saved-progress key catalogue: every key the game keeps in the preferences store, with its type
// and the value a reader gets while it is absent, in one place. Game code reads and writes progress
// only through these keys, so a name or a default cannot drift between the pages that share it.
//
//   if (Keys::SelectedLevel.Get() >= Keys::LevelsUnlocked.Get()) ...
//   Keys::WeaponStatus(1, 2).Set(Keys::kUnlocked);   // "PWepStatus2"
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/prefs.h"

namespace game::Keys {

// An integer key and what it reads while absent.
struct IntKey {
    std::string name;
    int absent = 0;

    int Get() const { return engine::Prefs::GetInt(name, absent); }
    void Set(int value) const { engine::Prefs::SetInt(name, value); }
    bool Exists() const { return engine::Prefs::HasKey(name); }
    // Safe against another instance writing the same store (see engine/prefs/prefs.h): Raise never
    // lowers the stored value, Add with a floor refuses a change that would cross it.
    engine::PrefsStore::IntChange Raise(int value) const { return engine::Prefs::RaiseInt(name, value); }
    engine::PrefsStore::IntChange Add(int delta, std::optional<int> floor = std::nullopt) const {
        return engine::Prefs::AddInt(name, delta, floor);
    }
};

// A string key and what it reads while absent.
struct StringKey {
    std::string name;
    std::string absent;

    std::string Get() const { return engine::Prefs::GetString(name, absent); }
    void Set(std::string_view value) const { engine::Prefs::SetString(name, value); }
    bool Exists() const { return engine::Prefs::HasKey(name); }
};

// Number of the mission most recently chosen to play, from 1.
inline const IntKey SelectedLevel{"SelectedLevel", 0};
// Missions 1 to this value can be launched; the selection page writes 1 the first time it opens.
// Never decreases; one more than the mission count once the last mission is won.
inline const IntKey LevelsUnlocked{"LevelsUnlocked", 0};
// The player's coins.
inline const IntKey TotalMoney{"TotalMoney", 0};
// First-run marker of the main menu; nothing depends on it.
inline const StringKey StoryShown{"StoryShown", ""};
// Number of earlier runs of the app.
inline const IntKey SessionCount{"SessionCount", 0};
// The player's name; nothing in the game writes it.
inline const StringKey PlayerName{"PlayerName", ""};
// Coins of the advertising sample pages, unrelated to TotalMoney.
inline const IntKey MyAdCoins{"MyAdCoins", 100};

// Weapon categories, as the shop and the inventory number them.
inline constexpr int kPrimary = 1;
inline constexpr int kSecondary = 2;
inline constexpr int kMelee = 3;

// What a weapon status key holds when that weapon is owned; anything else (or absent) is locked.
inline constexpr std::string_view kUnlocked = "Unlocked";
// What StoryShown holds once written.
inline constexpr std::string_view kStoryShownValue = "true";

// The selected weapon number of a category: "SelWeapon1" to "SelWeapon3".
inline IntKey SelWeapon(int category) {
    assert(category >= kPrimary && category <= kMelee &&
           "weapon categories are 1 primary, 2 secondary, 3 melee");
    return {"SelWeapon" + std::to_string(category), 0};
}

// Whether weapon `weaponNumber` (from 1) of a category is owned: "PWepStatus2", "SWepStatus1", ...
inline StringKey WeaponStatus(int category, int weaponNumber) {
    assert(category >= kPrimary && category <= kMelee &&
           "weapon categories are 1 primary, 2 secondary, 3 melee");
    static constexpr const char* prefixes[] = {"PWepStatus", "SWepStatus", "MWepStatus"};
    return {prefixes[category - 1] + std::to_string(weaponNumber), ""};
}

}  // namespace game::Keys
