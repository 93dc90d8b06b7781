// The player as the other subsystems see it: the NPCs ask where the player is, how it stands and
// whether it can be heard; the player's own rig asks the weapon in hand what it allows. Implemented by
// the walker (PlayerView), the weapon behaviour (HeldWeapon), the aiming component (AimFeel) and the
// inventory (Arsenal); found through their handles or Current<I>.
#pragma once

#include "engine/audio/audio.h"
#include "engine/math/math.h"
#include "game/common/interface_ref.h"

namespace engine {
class CapsuleCollider;
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// The weapon in the player's hands.
class HeldWeapon {
public:
    // When the last shot or strike started, and the time between shots.
    virtual float ShootStartTime() const = 0;
    virtual float FireRate() const = 0;
    // Suppressed: its shots are not heard.
    virtual bool SilentShots() const = 0;
    // A strike is under way, or about to land after its delay.
    virtual bool MeleeActive() const = 0;
    virtual float MeleeSwingDelay() const = 0;
    virtual bool CanZoom() const = 0;
    virtual bool CanJumpZoom() const = 0;
    // Ends a held trigger (the player went down or was knocked).
    virtual void StopShooting() = 0;
    // Starts a reload when one is due; whether it did.
    virtual bool CheckForReload() = 0;

    // Aiming with a blocking weapon raises a guard.
    struct Guard {
        bool zoomIsBlock = false;
        // Share of the damage the guard takes away, and the arc it covers (degrees).
        float blockDefenseAmt = 0.0f;
        float blockCoverage = 0.0f;
        bool onlyBlockMelee = false;
        bool hitCancelsBlock = false;
        engine::AssetPath blockSound;
    };
    virtual Guard BlockGuard() const = 0;
    // Ammunition of a magazine-less weapon (a grenade's count).
    virtual int Ammo() const = 0;

    // What the crosshair and the use ray follow.
    struct Sights {
        // The empty-hands weapon: the crosshair stays as it is and its ray is not cast.
        bool unarmed = false;
        // The crosshair shows at all with this weapon, and also while aiming down its sights.
        bool showAimingCrosshair = true;
        bool showZoomedCrosshair = false;
        // A shell-by-shell weapon, and the last step of its reload is still playing.
        bool shellByShell = false;
        bool lastReload = false;
        // Where its shots start and the way they go (world).
        engine::Vector3 origin{0.0f};
        engine::Vector3 weaponLookDirection{0.0f, 0.0f, 1.0f};
    };
    virtual Sights CrosshairSights() const = 0;

protected:
    ~HeldWeapon() = default;
};

// The player's weapons as a whole.
class Arsenal {
public:
    virtual HeldWeapon* WeaponInHand() const = 0;
    virtual InterfaceRef<HeldWeapon> WeaponInHandRef() const = 0;
    // A grenade is being thrown.
    virtual bool GrenadeThrownState() const = 0;
    // The first grenade slot's weapon; null when there is none.
    virtual const HeldWeapon* FirstGrenade() const = 0;
    // Selects the next of the three carried weapons (after the third, the first).
    virtual void CycleWeapon() = 0;
    // A weapon change is under way.
    virtual bool Switching() const = 0;

protected:
    ~Arsenal() = default;
};

// The aiming component's view feel, which the camera and the head bob follow.
class AimFeel {
public:
    struct Roll {
        float returnSpeed = 0.0f;
        float returnSpeedSwim = 0.0f;
        float btLook = 0.0f;
        float sprintStrafe = 0.0f;
        float walkStrafe = 0.0f;
        float swimLook = 0.0f;
        float look = 0.0f;
    };
    virtual Roll ViewRoll() const = 0;
    // The sideways lean of the weapon (-1..1).
    virtual float Side() const = 0;
    // How far the weapon dips after a landing.
    virtual void SetJumpAmount(float amount) = 0;
    virtual float SwimBobAmount() const = 0;
    virtual float IdleBobAmount() const = 0;
    // How long a press of the aim control may last and still toggle the aim: 0 aims while the control
    // is held, a very long time toggles on each press, anything between tells a tap from a hold.
    virtual float ZoomDelay() const = 0;
    // The weapon in hand is reloading: it cannot be raised to the eye.
    virtual bool ReloadingWeapon() const = 0;

protected:
    ~AimFeel() = default;
};

// The player's object, published by the player component when it wakes (the object pool keeps its
// copies from colliding with the body on it), and the one way to hurt the player from afar (the
// simple stationary enemy hits on a timer, with no ray to find the body).
class PlayerBody {
public:
    virtual engine::GameObject* Body() const = 0;
    // One hit. `attacker` (may be null) is where it came from, for the block test.
    virtual void ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack) = 0;

protected:
    ~PlayerBody() = default;
};

// The player's body as the NPCs see it.
class PlayerView {
public:
    virtual engine::GameObject* Body() const = 0;
    virtual engine::Vector3 Position() const = 0;
    virtual bool Crouched() const = 0;
    virtual bool Prone() const = 0;
    virtual bool Sprinting() const = 0;
    // The lean to the side (-1..1), and the object and collider that lean.
    virtual float LeanAmount() const = 0;
    virtual engine::Transform* LeanTransform() const = 0;
    virtual engine::Collider* LeanCollider() const = 0;
    virtual engine::CapsuleCollider* Capsule() const = 0;
    // When the player last landed from a drop (a landing masks the sound of shots for a moment).
    virtual float DropTime() const = 0;
    // The mission counts the player as dead.
    virtual bool Dead() const = 0;
    virtual HeldWeapon* WeaponInHand() const = 0;

protected:
    ~PlayerView() = default;
};

}  // namespace game
