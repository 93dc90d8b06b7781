// ShellEjection: one ejected cartridge case from the object pool. The weapon places it at the eject
// point, parents it to the weapon and pushes it out; the shell spins, stays with the weapon for the
// inventory's parent time (shorter while free-aiming or in slow motion) so that it leaves the gun
// visibly, then goes free with the player's velocity, clinks once on its first contact and returns to
// its pool `shellDuration` seconds after it was ejected.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Rigidbody;
}

namespace game {

class WeaponBehavior;

class ShellEjection : public engine::Behaviour {
    CS_TYPE(ShellEjection)
public:
    // Clink sounds, one drawn at random on the first contact (designer).
    std::vector<engine::AssetPath> shellSounds;
    float soundVolume = 0.75f;

    // Set by the weapon at ejection.
    engine::Ref<engine::GameObject> playerObj;
    bool dzAiming = false;
    engine::Ref<engine::Rigidbody> PlayerRigidbody;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    engine::Ref<engine::Rigidbody> RBComponent;
    int objectPoolIndex = 0;

    // Game time of the ejection; how long it stays with the weapon; whether it has gone free and
    // whether it has clinked.
    float startTime = 0.0f;
    float parentTime = 0.5f;
    bool released = false;
    bool soundPlayed = false;

    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Starts the shell's life: called by the weapon once the shell is placed and pushed.
    void InitializeShell();

private:
    void Release();
};

}  // namespace game
