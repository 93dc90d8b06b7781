// The tests' window on a weapon's groups, which WeaponBehavior keeps to itself: a test sets up a
// weapon the way content would and reads back what play did to it.
//
//   game::WeaponProbe::magazine(run.gun()).bulletsLeft = 3;
#pragma once

#include "game/weapons/weapon_behavior.h"
#include "tests/game/weapons/weapon_probe.h"

namespace game {
// Gives tests a reference to a weapon's own groups, so a value written through an accessor changes
// the live weapon and not a copy. Each accessor passes its argument to one of the private Self
// overloads, which turn a reference, a pointer or an engine Ref into a plain WeaponBehavior
// reference, and then picks the group off it. Constness follows the weapon: a const one yields a
// const group, which can be read but not set.
struct WeaponProbe {
    template <class W>
    static auto& identity(W&& w) {
        return Self(w).identity;
    }
    template <class W>
    static auto& impact(W&& w) {
        return Self(w).impact;
    }
    template <class W>
    static auto& cadence(W&& w) {
        return Self(w).cadence;
    }
    template <class W>
    static auto& projectiles(W&& w) {
        return Self(w).projectiles;
    }
    template <class W>
    static auto& recoil(W&& w) {
        return Self(w).recoil;
    }
    template <class W>
    static auto& swing(W&& w) {
        return Self(w).swing;
    }
    template <class W>
    static auto& muzzle(W&& w) {
        return Self(w).muzzle;
    }
    template <class W>
    static auto& shells(W&& w) {
        return Self(w).shells;
    }
    template <class W>
    static auto& sounds(W&& w) {
        return Self(w).sounds;
    }
    template <class W>
    static auto& flashlight(W&& w) {
        return Self(w).flashlight;
    }
    template <class W>
    static auto& shading(W&& w) {
        return Self(w).shading;
    }
    template <class W>
    static auto& animSpeeds(W&& w) {
        return Self(w).animSpeeds;
    }
    template <class W>
    static auto& magazine(W&& w) {
        return Self(w).magazine;
    }
    template <class W>
    static auto& feel(W&& w) {
        return Self(w).feel;
    }
    template <class W>
    static auto& block(W&& w) {
        return Self(w).block;
    }
    template <class W>
    static auto& throwing(W&& w) {
        return Self(w).throwing;
    }
    // Links the weapon found for itself.
    template <class W>
    static auto& otherfx(W&& w) {
        return Self(w).otherfx;
    }
    template <class W>
    static auto& MouseLookComponent(W&& w) {
        return Self(w).MouseLookComponent;
    }

private:
    // Inside an accessor the argument has a name and so is an lvalue, which lets even a temporary
    // pointer or Ref reach these overloads.
    static WeaponBehavior& Self(WeaponBehavior& w) { return w; }
    static WeaponBehavior& Self(WeaponBehavior* w) { return *w; }
    static const WeaponBehavior& Self(const WeaponBehavior& w) { return w; }
    static const WeaponBehavior& Self(const WeaponBehavior* w) { return *w; }
    // A const Ref still gives a mutable weapon, as the constness is that of the handle. Like the
    // pointer overloads it dereferences without a check, so it must hold a weapon.
    static WeaponBehavior& Self(const engine::Ref<WeaponBehavior>& w) { return *w.Get(); }
};
}  // namespace game
