// Health, food and drink pickups: what each gives, and when it is refused.
#include "game/world/pickups.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/player/fps_player.h"
#include "game/world/world_links.h"

namespace game {

namespace {

// The pickup was used: its sound and, with removeOnUse, gone (first letting go of what sticks in it).
void Taken(engine::Behaviour& pickup, bool removeOnUse, const engine::AssetPath& sound) {
    // The sound is played at the pickup's position, so it has to be started while the pickup still
    // exists.
    PlayPickupSound(sound, pickup.transform()->position());
    if (!removeOnUse) return;
    // This has to come before Destroy, which would take everything still attached to the pickup
    // with it.
    FreePooledObjects(pickup.gameObject());
    engine::Destroy(pickup.gameObject());
}

// Shared start of the three pickups: turns off contact with the player's capsule and returns the
// vitals to act on. The vitals found with the player come first, the global instance second; the
// result is null if there is neither, and the pickups then do nothing when used.
FPSPlayer* StartPickup(engine::Behaviour& pickup) {
    const PlayerLinks player = FindPlayer();
    IgnorePlayerCapsule(pickup.gameObject(), player);
    return player.vitals ? player.vitals : FPSPlayer::instance.Get();
}

// Zero is allowed, so a pickup can leave out one of its two effects.
bool NotNegative(int value, const char* field, std::string& error) {
    if (value >= 0) return true;
    error = engine::Log::Concat("\"", field, "\" must be 0 or more, got ", value);
    return false;
}

// Food and drink: `points` lowered by up to `toRemove` (never below 0), then up to `healthToRestore`
// hit points, no more than are missing.
bool UseMeter(FPSPlayer& vitals, bool used, float points, int toRemove, int healthToRestore,
              void (FPSPlayer::*update)(float)) {
    // The refusal comes before anything is changed, so the caller can play the full sound and keep
    // the pickup. Otherwise the meter gets a negative change cut to what is there: 40 points less
    // 15 passes -15, while 10 points less 15 passes -10 and ends at 0.
    if (!(points > 0.0f) || !used) return false;
    (vitals.*update)(points - static_cast<float>(toRemove) > 0.0f ? -static_cast<float>(toRemove) : -points);
    // Hit points are read after the meter update. At 98 of 100 with 5 to restore, 103 would exceed
    // the maximum, so only the missing 2 are given; at full health the heal is 0 and the item is
    // still used up.
    const float missing = vitals.MaximumHitPoints() - vitals.HitPoints();
    const float heal = vitals.HitPoints() + static_cast<float>(healthToRestore) >= vitals.MaximumHitPoints()
                           ? missing
                           : static_cast<float>(healthToRestore);
    vitals.HealPlayer(heal, false);
    return true;
}

}  // namespace

CS_DEFINE_TYPE(HealthPickup, engine::Behaviour)
void HealthPickup::Reflect(engine::TypeBuilder<HealthPickup>& t) {
    // PickUpItem is overloaded, so the cast is needed to choose the version without an argument,
    // the one the use message calls.
    t.Field("healthToAdd", &HealthPickup::healthToAdd)
        .Field("removeOnUse", &HealthPickup::removeOnUse)
        .Field("pickupSound", &HealthPickup::pickupSound)
        .Field("fullSound", &HealthPickup::fullSound)
        .Field("healthPickupReticle", &HealthPickup::healthPickupReticle)
        .Method("PickUpItem", static_cast<void (HealthPickup::*)()>(&HealthPickup::PickUpItem));
}

bool HealthPickup::Validate(std::string& error) const {
    // Written as a passing test so that NaN fails it too.
    if (healthToAdd >= 0.0f) return true;
    error = engine::Log::Concat("\"healthToAdd\" must be 0 or more, got ", healthToAdd);
    return false;
}

void HealthPickup::Start() {
    FPSPlayerComponent = StartPickup(*this);
}

// The user's own vitals win. With no user, or one without an FPSPlayer, the vitals found at start
// are healed; with neither, nothing happens, no sound plays and the pickup stays.
void HealthPickup::PickUpItem(engine::GameObject* user) {
    FPSPlayer* vitals = user ? user->GetComponent<FPSPlayer>() : nullptr;
    if (!vitals) vitals = FPSPlayerComponent.Get();
    if (!vitals) return;
    // The player healed last is remembered, so a later use without an argument goes to that one.
    FPSPlayerComponent = vitals;
    if (vitals->HitPoints() < vitals->MaximumHitPoints()) {
        // The whole amount is passed on, not cut to what is missing as UseMeter does: at 90 of
        // 100, the default 25 is handed over in full.
        vitals->HealPlayer(healthToAdd, false);
        Taken(*this, removeOnUse, pickupSound);
    } else {
        PlayPickupSound(fullSound, transform()->position());
    }
}

CS_DEFINE_TYPE(FoodPickup, engine::Behaviour)
void FoodPickup::Reflect(engine::TypeBuilder<FoodPickup>& t) {
    t.Field("hungerToRemove", &FoodPickup::hungerToRemove)
        .Field("healthToRestore", &FoodPickup::healthToRestore)
        .Field("removeOnUse", &FoodPickup::removeOnUse)
        .Field("pickupSound", &FoodPickup::pickupSound)
        .Field("fullSound", &FoodPickup::fullSound)
        .Method("PickUpItem", &FoodPickup::PickUpItem);
}

bool FoodPickup::Validate(std::string& error) const {
    // The checks stop at the first failure, so only one bad field is reported at a time.
    return NotNegative(hungerToRemove, "hungerToRemove", error) &&
           NotNegative(healthToRestore, "healthToRestore", error);
}

void FoodPickup::Start() {
    FPSPlayerComponent = StartPickup(*this);
}

void FoodPickup::PickUpItem() {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    if (!vitals) return;
    // Only the hunger meter decides here. A hungry player at full health can eat, while a hurt one
    // without hunger is refused. The switch, the points and the update method must all belong to
    // the same meter.
    if (UseMeter(*vitals, vitals->hunger.use, vitals->HungerPoints(), hungerToRemove, healthToRestore,
                 &FPSPlayer::UpdateHunger))
        Taken(*this, removeOnUse, pickupSound);
    else
        PlayPickupSound(fullSound, transform()->position());
}

CS_DEFINE_TYPE(DrinkPickup, engine::Behaviour)
void DrinkPickup::Reflect(engine::TypeBuilder<DrinkPickup>& t) {
    t.Field("thirstToRemove", &DrinkPickup::thirstToRemove)
        .Field("healthToRestore", &DrinkPickup::healthToRestore)
        .Field("removeOnUse", &DrinkPickup::removeOnUse)
        .Field("pickupSound", &DrinkPickup::pickupSound)
        .Field("fullSound", &DrinkPickup::fullSound)
        .Method("PickUpItem", &DrinkPickup::PickUpItem);
}

bool DrinkPickup::Validate(std::string& error) const {
    return NotNegative(thirstToRemove, "thirstToRemove", error) &&
           NotNegative(healthToRestore, "healthToRestore", error);
}

void DrinkPickup::Start() {
    FPSPlayerComponent = StartPickup(*this);
}

void DrinkPickup::PickUpItem() {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    if (!vitals) return;
    // Same rule as for food, with the three thirst members passed together.
    if (UseMeter(*vitals, vitals->thirst.use, vitals->ThirstPoints(), thirstToRemove, healthToRestore,
                 &FPSPlayer::UpdateThirst))
        Taken(*this, removeOnUse, pickupSound);
    else
        PlayPickupSound(fullSound, transform()->position());
}

}  // namespace game
