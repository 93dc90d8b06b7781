// The tests' window on the inventory's state, which PlayerWeapons keeps to itself: a test sets up the
// inventory the way content and play would and reads back what a selection did.
//
//   EXPECT_EQ(game::InventoryProbe::currentWeapon(inv), 2);
#pragma once

#include "game/weapons/player_weapons.h"

namespace game {
// Gives tests direct references to the fields of a PlayerWeapons. Each accessor passes its
// argument to a private Self overload, which turns an object, a pointer or an engine::Ref into a
// plain reference, and then returns the named field of that object. The result is the live field,
// not a copy: reading it after a step shows the new state, and assigning to it changes the
// inventory without running any of its methods. Reaching fields the class keeps to itself depends
// on PlayerWeapons naming this struct as a friend, so renaming or moving it breaks that access.
struct InventoryProbe {
    // The pattern of all the accessors below. P&& takes lvalues and temporaries alike, so both inv
    // and &inv work. Because Self(p) depends on P, the compiler looks up the field only when a
    // test uses the accessor: a field renamed in PlayerWeapons breaks the tests that read it, not
    // every file that includes this header.
    template <class P>
    static auto& playerObj(P&& p) {
        return Self(p).playerObj;
    }
    template <class P>
    static auto& cameraObj(P&& p) {
        return Self(p).cameraObj;
    }
    template <class P>
    static auto& InputComponent(P&& p) {
        return Self(p).InputComponent;
    }
    template <class P>
    static auto& FPSWalkerComponent(P&& p) {
        return Self(p).FPSWalkerComponent;
    }
    template <class P>
    static auto& FPSPlayerComponent(P&& p) {
        return Self(p).FPSPlayerComponent;
    }
    template <class P>
    static auto& CurrentWeaponBehaviorComponent(P&& p) {
        return Self(p).CurrentWeaponBehaviorComponent;
    }
    template <class P>
    static auto& IronsightsComponent(P&& p) {
        return Self(p).IronsightsComponent;
    }
    template <class P>
    static auto& CameraControlComponent(P&& p) {
        return Self(p).CameraControlComponent;
    }
    template <class P>
    static auto& WeaponMeshAnimationComponent(P&& p) {
        return Self(p).WeaponMeshAnimationComponent;
    }
    template <class P>
    static auto& WeaponObjAnimationComponent(P&& p) {
        return Self(p).WeaponObjAnimationComponent;
    }
    template <class P>
    static auto& CurWeaponObjAnimationComponent(P&& p) {
        return Self(p).CurWeaponObjAnimationComponent;
    }
    template <class P>
    static auto& CameraAnimationComponent(P&& p) {
        return Self(p).CameraAnimationComponent;
    }
    template <class P>
    static auto& firstWeapon(P&& p) {
        return Self(p).firstWeapon;
    }
    template <class P>
    static auto& maxWeapons(P&& p) {
        return Self(p).maxWeapons;
    }
    template <class P>
    static auto& backupWeapon(P&& p) {
        return Self(p).backupWeapon;
    }
    template <class P>
    static auto& grenadeWeapon(P&& p) {
        return Self(p).grenadeWeapon;
    }
    template <class P>
    static auto& totalWeapons(P&& p) {
        return Self(p).totalWeapons;
    }
    // With inv a non-const PlayerWeapons, currentWeapon(inv) is an lvalue: it can be compared with
    // 2 or set to 2. Setting it changes this one field only; no selection runs, and related fields
    // such as CurrentWeaponBehaviorComponent keep their old values until the test sets them too.
    template <class P>
    static auto& currentWeapon(P&& p) {
        return Self(p).currentWeapon;
    }
    template <class P>
    static auto& currentGrenade(P&& p) {
        return Self(p).currentGrenade;
    }
    template <class P>
    static auto& PrimaryWeapons(P&& p) {
        return Self(p).PrimaryWeapons;
    }
    template <class P>
    static auto& SecWeapons(P&& p) {
        return Self(p).SecWeapons;
    }
    template <class P>
    static auto& MeleeWeapons(P&& p) {
        return Self(p).MeleeWeapons;
    }
    // Bind the result with auto& to edit the field in place; plain auto makes a copy, and changes
    // to that copy never reach the inventory.
    template <class P>
    static auto& weaponOrder(P&& p) {
        return Self(p).weaponOrder;
    }
    template <class P>
    static auto& weaponBehaviors(P&& p) {
        return Self(p).weaponBehaviors;
    }
    template <class P>
    static auto& grenadeOrder(P&& p) {
        return Self(p).grenadeOrder;
    }
    template <class P>
    static auto& ammoGuiObjInstance(P&& p) {
        return Self(p).ammoGuiObjInstance;
    }
    template <class P>
    static auto& myTransform(P&& p) {
        return Self(p).myTransform;
    }
    template <class P>
    static auto& mainCamTransform(P&& p) {
        return Self(p).mainCamTransform;
    }
    template <class P>
    static auto& waterMuzzleFlashColor(P&& p) {
        return Self(p).waterMuzzleFlashColor;
    }
    template <class P>
    static auto& switchTime(P&& p) {
        return Self(p).switchTime;
    }
    template <class P>
    static auto& sprintSwitchTime(P&& p) {
        return Self(p).sprintSwitchTime;
    }
    // Call this again, or hold the result by reference, to follow the flag over several frames; a
    // bool saved before a step keeps the old answer.
    template <class P>
    static auto& switching(P&& p) {
        return Self(p).switching;
    }
    template <class P>
    static auto& displayingGrenade(P&& p) {
        return Self(p).displayingGrenade;
    }
    template <class P>
    static auto& grenDisplayTime(P&& p) {
        return Self(p).grenDisplayTime;
    }
    template <class P>
    static auto& sprintSwitching(P&& p) {
        return Self(p).sprintSwitching;
    }
    template <class P>
    static auto& proneMove(P&& p) {
        return Self(p).proneMove;
    }
    template <class P>
    static auto& dropWeapon(P&& p) {
        return Self(p).dropWeapon;
    }
    template <class P>
    static auto& deadDropped(P&& p) {
        return Self(p).deadDropped;
    }
    template <class P>
    static auto& changesnd(P&& p) {
        return Self(p).changesnd;
    }
    template <class P>
    static auto& audioPaused(P&& p) {
        return Self(p).audioPaused;
    }
    template <class P>
    static auto& aSources(P&& p) {
        return Self(p).aSources;
    }
    template <class P>
    static auto& aSource(P&& p) {
        return Self(p).aSource;
    }
    template <class P>
    static auto& sunLightObj(P&& p) {
        return Self(p).sunLightObj;
    }
    template <class P>
    static auto& shadeColor(P&& p) {
        return Self(p).shadeColor;
    }
    template <class P>
    static auto& prevWepToGrenIndex(P&& p) {
        return Self(p).prevWepToGrenIndex;
    }
    template <class P>
    static auto& pullGrenadeState(P&& p) {
        return Self(p).pullGrenadeState;
    }
    template <class P>
    static auto& grenadeThrownState(P&& p) {
        return Self(p).grenadeThrownState;
    }
    template <class P>
    static auto& offhandThrowActive(P&& p) {
        return Self(p).offhandThrowActive;
    }
    template <class P>
    static auto& GrenadeWeaponBehaviorComponent(P&& p) {
        return Self(p).GrenadeWeaponBehaviorComponent;
    }
    template <class P>
    static auto& shellParentTime(P&& p) {
        return Self(p).shellParentTime;
    }
    template <class P>
    static auto& shellDzParentTime(P&& p) {
        return Self(p).shellDzParentTime;
    }
    template <class P>
    static auto& shellBtParentTime(P&& p) {
        return Self(p).shellBtParentTime;
    }
    template <class P>
    static auto& SwitchExecuting(P&& p) {
        return Self(p).SwitchExecuting;
    }

private:
    // The const and non-const overloads keep the caller's constness: for a const PlayerWeapons the
    // auto& of the accessor becomes a reference to const, so a test can read the field but an
    // assignment does not compile.
    static PlayerWeapons& Self(PlayerWeapons& p) { return p; }
    // Dereferenced without a check, so the pointer must not be null.
    static PlayerWeapons& Self(PlayerWeapons* p) { return *p; }
    static const PlayerWeapons& Self(const PlayerWeapons& p) { return p; }
    static const PlayerWeapons& Self(const PlayerWeapons* p) { return *p; }
    // Takes the handle by const reference yet returns a mutable object, since the constness
    // belongs to the handle and not to what it refers to. The handle may be a temporary, as the
    // returned reference is to the inventory itself, but it must refer to a living one: Get() is
    // dereferenced unchecked.
    static PlayerWeapons& Self(const engine::Ref<PlayerWeapons>& p) { return *p.Get(); }
};
}  // namespace game
