// Health, food and drink pickups, reached by the "PickUpItem" message of the player's use ray. Each
// gives what it names and plays its pickup sound, then disappears (unless `removeOnUse` is off); a
// player who needs none of it hears `fullSound` and the pickup stays. The player walks through them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/use_targets.h"

namespace engine {
class GameObject;
}

namespace game {

class FPSPlayer;

class HealthPickup : public engine::Behaviour, public PickupReticleSource {
    CS_TYPE(HealthPickup)
public:
    float healthToAdd = 25.0f;
    bool removeOnUse = true;
    engine::AssetPath pickupSound, fullSound;
    engine::AssetPath healthPickupReticle;

    bool Validate(std::string& error) const override;
    void Start() override;
    // `user` is the player object whose vitals heal; the use message (no argument) heals the player
    // found at start.
    void PickUpItem(engine::GameObject* user);
    void PickUpItem() { PickUpItem(nullptr); }
    Reticle PickupReticle() override { return Reticle::Own; }
    engine::AssetPath OwnReticle() const override { return healthPickupReticle; }

private:
    engine::Ref<FPSPlayer> FPSPlayerComponent;
};

// Food lowers hunger, drink thirst, each with a few hit points; refused while the player's meter is
// off or already at 0.
class FoodPickup : public engine::Behaviour {
    CS_TYPE(FoodPickup)
public:
    int hungerToRemove = 15;
    int healthToRestore = 5;
    bool removeOnUse = true;
    engine::AssetPath pickupSound, fullSound;

    bool Validate(std::string& error) const override;
    void Start() override;
    void PickUpItem();

private:
    engine::Ref<FPSPlayer> FPSPlayerComponent;
};

class DrinkPickup : public engine::Behaviour {
    CS_TYPE(DrinkPickup)
public:
    int thirstToRemove = 15;
    int healthToRestore = 5;
    bool removeOnUse = true;
    engine::AssetPath pickupSound, fullSound;

    bool Validate(std::string& error) const override;
    void Start() override;
    void PickUpItem();

private:
    engine::Ref<FPSPlayer> FPSPlayerComponent;
};

}  // namespace game
