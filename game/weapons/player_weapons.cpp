// PlayerWeapons: the weapon inventory (see player_weapons.h).
#include "game/weapons/player_weapons.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/common/current.h"
#include "game/common/mission_status.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/template_copy.h"
#include "game/shell/prefs_keys.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_behavior_anim.h"

namespace game {

namespace Log = engine::Log;
using engine::Vector3;

namespace {

// Seconds after a change during which the frame loop starts no other selection.
constexpr float kSwitchBlockTime = 0.87f;
// The outgoing weapon is lowered for this long before the new one is raised.
constexpr float kLowerTime = 0.2f;
// Early in a level the start-up selections happen at once and silently.
constexpr float kQuietStartTime = 1.0f;
// A grenade display and the return from it run on separate clocks: the weapon is put back after 1
// s, but displayingGrenade stays set for 2 s, so another type press or a quick throw has to wait
// that long.
constexpr float kGrenadeDisplayTime = 2.0f;
constexpr float kGrenadeReturnDelay = 1.0f;
// For 0.44 s after a sprint pose change, dropping, cycling and number keys are ignored; the
// grenade steps are not held back by it.
constexpr float kSprintSwitchTime = 0.44f;
// Cross-fades of the sprint pose are all but instant.
constexpr float kPoseFade = 0.00025f;

// An empty reference and an object without the component both give null, so callers need a single
// test.
WeaponBehavior* BehaviorOf(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* go = object.Get();
    return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

// Takes a fraction of the clip: 0 is its beginning, 1 its end, so t = 1 on a 0.5 s clip sets the
// time to 0.5. Speed and weight are left as they are.
void SetNormalizedTime(engine::AnimationState& state, float t) {
    state.time = t * state.length();
}

// Cross-fades to the pose from the time already set on it: the player's cross-fade starts a clip
// that is not playing from its beginning, which would undo a pose set to its end.
void CrossFadeFromSetTime(engine::Animation& anim, engine::AnimationState& state, float fade) {
    // Enabling the state at zero weight makes it count as playing, so the cross-fade keeps its
    // time and ramps the weight up from nothing. A state already enabled keeps its current weight.
    if (!state.enabled) {
        state.enabled = true;
        state.weight = 0.0f;
    }
    anim.CrossFade(state.name, fade);
}

// The shop's stored choice for a category, from 1, checked against the list it picks from. A store
// that never saw the shop has no key yet: the shop's first opening stores 1, so that is what such a
// mission carries, without complaint.
int StoredChoice(int category, size_t count, const char* listName) {
    const Keys::IntKey key = Keys::SelWeapon(category);
    if (!key.Exists()) return 1;
    const int stored = key.Get();
    // The lower bound is tested before the cast, because a negative number cast to size_t would
    // turn into a huge one. With three weapons, 1 to 3 pass, while 0 and 4 are logged and replaced
    // by 1.
    if (stored >= 1 && static_cast<size_t>(stored) <= count) return stored;
    Log::Error("PlayerWeapons: stored \"", key.name, "\" = ", stored, " is not a weapon of ", listName,
               " (1 to ", count, "); weapon 1 is carried");
    return 1;
}

}  // namespace

// Accepts any integer: an index outside the list, an empty slot and an object without a
// WeaponBehavior all give null. Callers rely on this and pass designer values and loop indices
// unchecked.
WeaponBehavior* PlayerWeapons::BehaviorOfSlot(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size())) return nullptr;
    return BehaviorOf(weaponOrder[static_cast<size_t>(slot)]);
}

// Measured from the moment Awake stored, so it is 0 during creation. The quiet start and settle
// periods are both judged by it.
float PlayerWeapons::TimeSinceLevelLoad() const {
    return engine::Time::time() - levelLoadTime_;
}

// ---------------------------------------------------------------------------------------------
// Creation

void PlayerWeapons::FillShopSlots() {
    // The number serves twice: it picks the stored preference key and is the index of the slot in
    // weaponOrder that the choice fills.
    struct Category {
        int number;
        const std::vector<engine::Ref<engine::GameObject>>* list;
        const char* name;
    };
    const Category categories[] = {{Keys::kPrimary, &PrimaryWeapons, "PrimaryWeapons"},
                                   {Keys::kSecondary, &SecWeapons, "SecWeapons"},
                                   {Keys::kMelee, &MeleeWeapons, "MeleeWeapons"}};
    for (const Category& c : categories) {
        // A category without a list keeps the slot's own weapon (a test level, a designer's set-up).
        if (c.list->empty() || static_cast<size_t>(c.number) >= weaponOrder.size()) continue;
        // The stored choice counts from 1 and the list from 0, so choice 2 takes entry 1. The
        // empty-list test above is needed because StoredChoice falls back to 1, which an empty
        // list could not supply.
        const int choice = StoredChoice(c.number, c.list->size(), c.name);
        weaponOrder[static_cast<size_t>(c.number)] = (*c.list)[static_cast<size_t>(choice - 1)];
    }
}

// A light already set, by the designer or by an earlier call, is kept, so calling this from both
// Awake and Start is harmless. Without an active directional light the reference stays empty.
void PlayerWeapons::FindSunLight() {
    if (sunLightObj) return;
    for (engine::Light* light : engine::Light::allLights()) {
        if (light->type == engine::LightType::Directional && light->gameObject()->activeInHierarchy()) {
            sunLightObj = light->transform();
            return;
        }
    }
}

void PlayerWeapons::Awake() {
    instance = this;
    Current<Arsenal>::Publish(this);
    // The inventory is created with its mission scene, when the mission manager lets the player in.
    levelLoadTime_ = engine::Time::time();
    myTransform = transform();
    engine::GameObject* camera = cameraObj ? cameraObj.Get() : engine::GameObject::FindWithTag("MainCamera");
    if (camera) mainCamTransform = camera->transform();

    // The slots have to be final before anything below looks up a behaviour by slot, numbers the
    // weapons or starts the first selection.
    FillShopSlots();

    if (engine::GameObject* player = playerObj.Get()) {
        InputComponent = player->GetComponent<InputControl>();
        FPSWalkerComponent = player->GetComponent<FPSRigidBodyWalker>();
        FPSPlayerComponent = player->GetComponent<FPSPlayer>();
        IronsightsComponent = player->GetComponent<Ironsights>();
    }
    if (camera) CameraControlComponent = camera->GetComponent<CameraControl>();
    if (!InputComponent || !FPSWalkerComponent || !FPSPlayerComponent || !IronsightsComponent)
        Log::Warning("PlayerWeapons on \"", gameObject()->Path(),
                     "\": playerObj lacks InputControl, FPSRigidBodyWalker, FPSPlayer or Ironsights; "
                     "what needs them is skipped");
    // Set before the first selection, which treats this weapon as the outgoing one. The
    // selection's activation loop replaces it with the weapon really drawn.
    CurrentWeaponBehaviorComponent = BehaviorOfSlot(firstWeapon);

    std::vector<WeaponBehavior*> behaviors;
    // The true argument includes inactive objects, which matters because all weapons but the one
    // in hand are switched off.
    gameObject()->GetComponentsInChildren(behaviors, true);
    weaponBehaviors.assign(behaviors.begin(), behaviors.end());
    std::vector<engine::AudioSource*> sources;
    // The order of this list matters: entry 1 is the loop that DropWeapon stops and PauseAudioStep
    // pauses. The source added to the player below is kept apart in aSource.
    gameObject()->GetComponents(sources);
    aSources.assign(sources.begin(), sources.end());
    if (engine::GameObject* player = playerObj.Get()) {
        engine::AudioSource* source = player->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 0.0f;
        aSource = source;
    }

    if (FPSPlayer* vitals = FPSPlayerComponent.Get()) {
        if (engine::GameObject* readout = CopyTemplate(vitals->readouts.ammoGuiObj)) {
            readout->transform()->SetPositionAndRotation(Vector3(0.0f), transform()->rotation());
            ammoGuiObjInstance = readout;
        }
    }

    // Each weapon learns its slot before the first selection is started; empty slots are passed
    // over.
    for (size_t i = 0; i < weaponOrder.size(); ++i)
        if (WeaponBehavior* w = BehaviorOfSlot(static_cast<int>(i))) w->AssignSlot(static_cast<int>(i));

    currentGrenade = 0;
    GrenadeWeaponBehaviorComponent = grenadeOrder.empty() ? nullptr : BehaviorOf(grenadeOrder[0]);
    // The grenade's weaponNumber is later handed to StartSelection as a slot index, so it has to
    // match the grenade's place in weaponOrder.
    if (WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.Get())
        grenadeWeapon = grenade->IdentityFields().weaponNumber;

    const WeaponBehavior* first = CurrentWeaponBehaviorComponent.Get();
    // An unowned first weapon falls back to slot 0, the one slot a selection accepts without
    // ownership. The level has only just begun, so this switch makes no sound and skips the
    // lowering wait.
    StartSelection(first && first->IdentityFields().haveWeapon ? firstWeapon : 0);

    if (WeaponBehavior* backup = BehaviorOfSlot(backupWeapon)) {
        backup->KeepAsBackup();
    }
    UpdateTotalWeapons();
    FindSunLight();
}

// ---------------------------------------------------------------------------------------------
// Every frame

void PlayerWeapons::Update() {
    // Handled ahead of the gate below, so the return to the earlier weapon also starts while a
    // switch still blocks the player's own selections.
    if (grenadeThrownState) {
        StartSelection(prevWepToGrenIndex, false, true);
        pullGrenadeState = false;
        grenadeThrownState = false;
        offhandThrowActive = false;
    }

    const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const FPSPlayer* vitals = FPSPlayerComponent.Get();
    const MissionStatus* gm = Current<MissionStatus>::Get();
    const WeaponBehavior* inHand = CurrentWeaponBehaviorComponent.Get();
    // A downed player counts as not shooting in the gate below. Otherwise a weapon still firing at
    // the moment of death would hold back the drop in DropStep.
    const bool down = vitals && vitals->HitPoints() < 1.0f && gm && gm->PlayerDown();
    // One gate for all player-driven changes: closed while the level settles, while paused, during
    // a sprint in mid-air, during a switch, while firing and while carrying an object. It also
    // proves InputComponent is set, which the steps dereference without testing.
    const bool open = InputComponent && TimeSinceLevelLoad() > kSettleTime &&
                      engine::Time::timeScale() > 0.0f &&
                      !(walker && !walker->ground.grounded && walker->sprint.sprintActive) && !switching &&
                      !(inHand && inHand->CadenceFields().shooting && !down) &&
                      !(walker && walker->surroundings.holdingObject);
    if (open) {
        GrenadeCycleStep();
        QuickThrowStep();
        if (!sprintSwitching) {
            DropStep();
            CycleStep();
            NumberKeyStep();
        }
    }
    // Runs even when the gate is closed, as it is what clears the switching flag; without it the
    // gate would never reopen after a switch. The flags it sets are read on the next frame.
    TimersStep();
    PauseAudioStep();
}

void PlayerWeapons::Start() {
    // A sun whose object woke after the player's is found on the first frame.
    FindSunLight();
}

// Following in the late update lets the camera finish its movement of the regular update first.
// Only the position is copied; the rotation is not touched here.
void PlayerWeapons::LateUpdate() {
    if (const engine::Transform* camera = mainCamTransform.Get())
        transform()->SetPosition(camera->position());
}

void PlayerWeapons::GrenadeCycleStep() {
    if (!InputComponent->selectGrenPress || displayingGrenade || grenadeOrder.empty()) return;
    // Wraps to the first entry after the last: with three types, 0, 1, 2, then 0 again. A single
    // type follows itself and is simply shown.
    const int next = currentGrenade + 1 < static_cast<int>(grenadeOrder.size()) ? currentGrenade + 1 : 0;
    // Only the very next type is tried. If it is unowned or has no ammunition, the index stays and
    // the current type is shown instead.
    if (const WeaponBehavior* candidate = BehaviorOf(grenadeOrder[static_cast<size_t>(next)]);
        candidate && candidate->IdentityFields().haveWeapon && candidate->MagazineFields().ammo >= 1)
        currentGrenade = next;
    GrenadeWeaponBehaviorComponent = BehaviorOf(grenadeOrder[static_cast<size_t>(currentGrenade)]);
    const WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.Get();
    // Leaves before the return slot and display flag are touched, so a press with nothing to show
    // does not start a switch.
    if (!grenade || !grenade->IdentityFields().haveWeapon || grenade->MagazineFields().ammo < 1) return;
    grenadeWeapon = grenade->IdentityFields().weaponNumber;
    prevWepToGrenIndex = currentWeapon;
    // Set before the selection starts, because SelectWeapon reads it to leave out the weapon
    // change sound.
    displayingGrenade = true;
    grenDisplayTime = engine::Time::time();
    StartSelection(grenadeWeapon, true);
    StartRoutine(DisplayGrenadeSwitch());
}

void PlayerWeapons::QuickThrowStep() {
    const WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.Get();
    // The pullGrenadeState test keeps a held key from starting the throw again each frame, and the
    // slot comparison leaves a grenade already in hand to its own controls.
    if (currentWeapon == grenadeWeapon || !grenade || grenade->MagazineFields().ammo < 1 ||
        displayingGrenade || !InputComponent->grenadeHold || pullGrenadeState)
        return;
    // Raised before the selection so that the switch to the grenade makes no change sound.
    offhandThrowActive = true;
    prevWepToGrenIndex = currentWeapon;
    StartSelection(grenadeWeapon, true);
    // Raised only after the selection has been started, since SelectWeapon refuses every change
    // while a throw is being wound up.
    pullGrenadeState = true;
    grenadeThrownState = false;
}

void PlayerWeapons::DropStep() {
    const InputControl& in = *InputComponent;
    WeaponBehavior* inHand = CurrentWeaponBehaviorComponent.Get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    // Slot 0 has nothing to drop. Sprinting or winding up a throw blocks the command, and the
    // weapon itself can forbid it through its own flags.
    if ((in.dropPress || in.xboxDpadDownPress) && currentWeapon != 0 && !pullGrenadeState &&
        !(walker && walker->sprint.sprintActive) && inHand && inHand->IdentityFields().droppable &&
        !inHand->IdentityFields().dropWillDupe)
        DropWeapon(currentWeapon);

    const FPSPlayer* vitals = FPSPlayerComponent.Get();
    const MissionStatus* gm = Current<MissionStatus>::Get();
    // Read again because the drop above may have started a selection that changed the weapon in
    // hand.
    inHand = CurrentWeaponBehaviorComponent.Get();
    // The deadDropped latch makes the death drop happen once, although the player stays down for
    // many frames.
    if (vitals && vitals->HitPoints() < 1.0f && !deadDropped && gm && gm->PlayerDown()) {
        if (inHand) {
            inHand->SetDroppable(true);
            if (engine::Transform* flash = inHand->MuzzleFields().muzzleFlash.Get())
                if (auto* renderer = flash->gameObject()->GetComponent<engine::MeshRenderer>())
                    renderer->SetEnabled(false);
        }
        // Must be set before DropWeapon, which takes from it the weaker throw, the drop of a
        // backup weapon and the change to empty hands.
        deadDropped = true;
        DropWeapon(currentWeapon);
    }
}

void PlayerWeapons::CycleStep() {
    const CameraControl* camera = CameraControlComponent.Get();
    if ((camera && camera->thirdPersonActive) || engine::Time::timeScale() <= 0.0f) return;
    const InputControl& in = *InputComponent;
    // Previous wins when both directions arrive in one frame. The last condition of the next
    // branch needs no key: after a drop with counted weapons left, it draws a replacement.
    if (in.mouseWheel < 0.0f || in.selectPrevPress || in.xboxDpadLeftPress)
        SelectPrevious();
    else if (in.mouseWheel > 0.0f || in.selectNextPress || in.xboxDpadRightPress ||
             (dropWeapon && totalWeapons != 0))
        SelectNext();
}

// Searches down from the slot in hand, then wraps to the top. With only slots 1 and 3 of five
// owned and 1 in hand, it rejects 1 and 0, wraps to 4, then selects 3. If nothing qualifies, the
// weapon stays.
void PlayerWeapons::SelectPrevious() {
    const int last = static_cast<int>(weaponOrder.size()) - 1;
    auto candidate = [this](int k) {
        const WeaponBehavior* w = BehaviorOfSlot(k);
        return w && w->IdentityFields().haveWeapon && w->IdentityFields().cycleSelect && k != currentWeapon;
    };
    if (currentWeapon != 0) {
        for (int k = currentWeapon; k >= 0; --k) {
            if (candidate(k)) return StartSelection(k);
        }
    }
    for (int k = last; k >= 0; --k) {
        if (candidate(k)) return StartSelection(k);
    }
}

// Mirrors SelectPrevious upwards, with one more rule: the search for a replacement after a drop
// passes over the backup weapon.
void PlayerWeapons::SelectNext() {
    const int last = static_cast<int>(weaponOrder.size()) - 1;
    auto candidate = [this](int k) {
        const WeaponBehavior* w = BehaviorOfSlot(k);
        return w && w->IdentityFields().haveWeapon && w->IdentityFields().cycleSelect && k != currentWeapon &&
               !(dropWeapon && k == backupWeapon);
    };
    if (currentWeapon != last) {
        for (int k = currentWeapon; k <= last; ++k) {
            if (candidate(k)) return StartSelection(k);
        }
    }
    // The last slot is left out because the first loop has already tried it, unless it is the slot
    // in hand, which is no candidate.
    for (int k = 0; k < last; ++k) {
        if (candidate(k)) return StartSelection(k);
    }
}

void PlayerWeapons::NumberKeyStep() {
    const InputControl& in = *InputComponent;
    // The holster key ends the step whether or not it changes anything, so a number key pressed in
    // the same frame is ignored.
    if (in.holsterPress) {
        if (currentWeapon != 0) {
            holsteredFrom_ = currentWeapon;
            StartSelection(0);
        } else if (holsteredFrom_ > 0 && holsteredFrom_ < static_cast<int>(weaponOrder.size())) {
            // The key again draws the weapon put away (the selection refuses one dropped meanwhile).
            StartSelection(holsteredFrom_);
        }
        return;
    }
    const bool keys[] = {in.selectWeap1Press, in.selectWeap2Press, in.selectWeap3Press,
                         in.selectWeap4Press, in.selectWeap5Press, in.selectWeap6Press,
                         in.selectWeap7Press, in.selectWeap8Press, in.selectWeap9Press};
    // The lowest pressed number with an existing slot wins. With five slots, 0 to 4, the keys 5 to
    // 9 are passed over.
    for (int slot = 1; slot <= 9; ++slot) {
        if (!keys[slot - 1] || static_cast<int>(weaponOrder.size()) <= slot) continue;
        // A key for the weapon already in hand starts nothing but still ends the search, so higher
        // keys pressed with it do not count.
        if (slot != currentWeapon) StartSelection(slot);
        return;
    }
}

void PlayerWeapons::TimersStep() {
    const float now = engine::Time::time();
    // The time stamps begin at -16, so nothing is blocked at game time 0: 0 is not below -16 +
    // 0.87.
    switching = now < switchTime + kSwitchBlockTime;
    if (now > grenDisplayTime + kGrenadeDisplayTime) displayingGrenade = false;
    sprintSwitching = now < sprintSwitchTime + kSprintSwitchTime;
}

void PlayerWeapons::PauseAudioStep() {
    engine::AudioSource* loop = aSources.size() > 1 ? aSources[1].Get() : nullptr;
    if (engine::Time::timeScale() > 0.0f) {
        // Only a loop this step paused itself is started again; one that was silent when the pause
        // began stays silent.
        if (audioPaused) {
            if (loop) loop->Play();
            audioPaused = false;
        }
    } else if (!audioPaused && loop && loop->isPlaying()) {
        loop->Pause();
        audioPaused = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

void PlayerWeapons::StartSelection(int index, bool isOffhandThrow, bool endOffhandThrow) {
    StartRoutine(SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

// Works in two halves around a timed wait: the checks and the lowering come first, then the loop
// that puts every other weapon away and raises the chosen one. Raw component pointers stay inside
// their blocks and are fetched again after the wait, since objects can disappear meanwhile.
engine::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    Log::Info("ChangeWeapon", index);
    if (InputControl* in = InputComponent.Get()) in->ReleaseGrenadeHold();
    SwitchExecuting = true;

    engine::Transform* camera = mainCamTransform.Get();
    CameraAnimationComponent = camera ? camera->gameObject()->GetComponent<engine::Animation>() : nullptr;
    {
        // The weapon in hand is still the outgoing one here; it is replaced only in the activation
        // loop.
        WeaponBehavior* outgoing = CurrentWeaponBehaviorComponent.Get();
        engine::GameObject* mesh = outgoing ? outgoing->IdentityFields().weaponMesh.Get() : nullptr;
        WeaponMeshAnimationComponent = mesh ? mesh->GetComponent<engine::Animation>() : nullptr;
        WeaponObjAnimationComponent = outgoing ? outgoing->GetComponent<engine::Animation>() : nullptr;
    }
    // The request for a replacement is used up by this attempt, even if a check below turns the
    // selection down.
    dropWeapon = false;

    {
        const WeaponBehavior* target = BehaviorOfSlot(index);
        if (!target) {
            Log::Error("PlayerWeapons: no weapon in slot ", index, " (", weaponOrder.size(),
                       " slots); the selection is ignored");
            co_return;
        }
        const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
        // Slot 0 needs no ownership, so empty hands can be reached at all times in that respect. A
        // weapon kept out of cycling can be drawn only as an offhand throw, and nothing is drawn
        // while the surroundings hide the weapon or a throw is winding up.
        if ((!target->IdentityFields().haveWeapon && index != 0) ||
            (!target->IdentityFields().cycleSelect && !isOffhandThrow) ||
            (walker && walker->surroundings.hideWeapon) || pullGrenadeState)
            co_return;
    }
    if (index != 0) {
        // Once a real weapon is drawn, the empty hands count as unowned, so next and previous pass
        // over slot 0.
        if (WeaponBehavior* hands = BehaviorOfSlot(0)) hands->SetOwned(false);
    }

    {
        WeaponBehavior* outgoing = CurrentWeaponBehaviorComponent.Get();
        Ironsights* aim = IronsightsComponent.Get();
        const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
        if (FPSPlayer* vitals = FPSPlayerComponent.Get()) vitals->CancelZoom();
        if (outgoing && outgoing->FlashlightFields().useLight) outgoing->ShowAttachedLight(false);
        // A shell-by-shell reload cut short returns the weapon to its neutral pose.
        if (engine::Animation* meshAnim = WeaponMeshAnimationComponent.Get();
            outgoing && meshAnim && outgoing->IsShellByShell() && aim && aim->reloading) {
            if (engine::AnimationState* neutral = (*meshAnim)["Neutral"]) {
                neutral->speed = 1.5f;
                meshAnim->Play("Neutral");
                outgoing->ForgetReloadedShells();
            }
        }
        // Cleared only after the test above, which needs to know whether a reload was under way.
        // The reload routine is then stopped so that it cannot carry on during the switch.
        if (aim) aim->reloading = false;
        if (outgoing) outgoing->StopRoutine("Reload");
        // Starts the 0.87 s block. The 0.2 s of lowering is part of it, leaving about 0.67 s for
        // the raise.
        switchTime = engine::Time::time();

        if (TimeSinceLevelLoad() > kQuietStartTime) {
            if (!offhandThrowActive && !displayingGrenade && !changesnd.empty())
                if (engine::AudioSource* source = aSource.Get()) source->PlayOneShot(changesnd, 1.0f);
            weapon_anim::Restart(CameraAnimationComponent.Get(), "CameraSwitch", 1.0f, 0.1f);
        }

        // Lower the outgoing weapon; a sprinting player already holds it low.
        if (engine::Animation* objAnim = WeaponObjAnimationComponent.Get(); outgoing && objAnim) {
            if (engine::AnimationState* pose = (*objAnim)[outgoing->SprintPoseClip()]) {
                // A weapon already held low jumps to the end of the pose; otherwise the clip plays
                // from its beginning at 1.5 times speed, so a 0.3 s clip just fits the 0.2 s wait.
                if (walker && (walker->sprint.canRun || walker->posture.proneMove)) {
                    SetNormalizedTime(*pose, 1.0f);
                } else {
                    SetNormalizedTime(*pose, 0.0f);
                    pose->speed = 1.5f;
                    CrossFadeFromSetTime(*objAnim, *pose, kPoseFade);
                }
            }
        }

        if (TimeSinceLevelLoad() > kSettleTime) {
            // Weapons marked vertical get three times the offset, -1.2 against -0.4, except when a
            // quick throw or grenade display replaces them. It is set back to 0 once the new
            // weapon is up.
            if (aim)
                aim->switchMove =
                    outgoing && outgoing->FeelFields().verticalWeapon && !isOffhandThrow ? -1.2f : -0.4f;
        }
    }
    if (TimeSinceLevelLoad() > kSettleTime) co_await engine::Seconds(kLowerTime);

    // Visits the whole list, not just the old and new slots, so that exactly one weapon object
    // ends up active whatever state the others were in.
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        engine::GameObject* go = weaponOrder[i].Get();
        WeaponBehavior* weapon = BehaviorOf(weaponOrder[i]);
        if (!go || !weapon) continue;
        engine::Animation* objAnim = go->GetComponent<engine::Animation>();
        if (static_cast<int>(i) != index) {
            go->transform()->SetPosition(transform()->position());
            // The pose is left at its end, the lowered position from which this weapon will be
            // raised next time.
            if (objAnim)
                if (engine::AnimationState* pose = (*objAnim)[weapon->SprintPoseClip()])
                    SetNormalizedTime(*pose, 1.0f);
            weapon->MarkHolstered();
            go->SetActive(false);
            continue;
        }
        CurrentWeaponBehaviorComponent = weapon;
        // Aiming, player and camera are pointed at the new weapon before its object is switched on
        // and initialised.
        if (Ironsights* aim = IronsightsComponent.Get()) {
            aim->gun = go->transform();
            aim->gunObj = go;
            aim->WeaponBehaviorComponent = weapon;
        }
        if (FPSPlayer* vitals = FPSPlayerComponent.Get()) vitals->SetWeaponInHand(weapon);
        if (CameraControl* cameraControl = CameraControlComponent.Get())
            cameraControl->SetWeaponInHand(go, weapon);
        go->SetActive(true);
        if (endOffhandThrow) {
            weapon->MarkOffhandThrowReturn();
            // Dating the switch back by 0.5 s shortens the block after a throw or display: 0.87 -
            // 0.5 leaves 0.37 s.
            switchTime = engine::Time::time() - 0.5f;
        }
        weapon->InitializeWeapon();
        // Updated only now, so during the lowering wait CurrentSlot still reports the old slot.
        currentWeapon = index;
        // Start low: the aiming work eases the model back up to its place.
        const Vector3 local = go->transform()->localPosition();
        go->transform()->SetLocalPosition(local + Vector3(0.0f, local.y - 0.3f, 0.0f));
        if (TimeSinceLevelLoad() > kSettleTime)
            if (Ironsights* aim = IronsightsComponent.Get()) aim->switchMove = 0.0f;
        CurWeaponObjAnimationComponent = objAnim;
        if (objAnim) {
            if (engine::AnimationState* pose = (*objAnim)[weapon->SprintPoseClip()]) {
                const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
                // The raise is the lowering clip run backwards: it starts at the end with speed
                // -1.5. For a sprinting or prone-moving player the speed is positive, which holds
                // the weapon at the low end.
                SetNormalizedTime(*pose, 1.0f);
                pose->speed = walker && (walker->sprint.canRun || walker->posture.proneMove) ? 1.5f : -1.5f;
                CrossFadeFromSetTime(*objAnim, *pose, kPoseFade);
            }
        }
    }
    SwitchExecuting = false;
}

engine::Routine PlayerWeapons::DisplayGrenadeSwitch() {
    co_await engine::Seconds(kGrenadeReturnDelay);
    // The slot is read after the wait, so it is the value held at that moment that counts, not the
    // one at the start of the display.
    StartSelection(prevWepToGrenIndex, false, true);
}

// ---------------------------------------------------------------------------------------------
// Dropping and counting

void PlayerWeapons::DropWeapon(int weapon) {
    WeaponBehavior* dropped = BehaviorOfSlot(weapon);
    if (!dropped) {
        Log::Error("PlayerWeapons.DropWeapon: no weapon in slot ", weapon, " (", weaponOrder.size(),
                   " slots); nothing is dropped");
        return;
    }
    // Ownership goes first, so that the recount below leaves this weapon out and the search for a
    // replacement cannot find it again.
    dropped->SetOwned(false);
    if (aSources.size() > 1)
        if (engine::AudioSource* loop = aSources[1].Get()) loop->Stop();

    const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const float inputY = walker ? walker->speeds.inputY : 0.0f;
    // The impulse follows the movement input: 8 moving forward, 4 standing, 2 moving back. After
    // death it is 4 moving forward and 2 otherwise.
    float strength;
    if (!deadDropped)
        strength = inputY > 0.0f ? 8.0f : inputY < 0.0f ? 2.0f : 4.0f;
    else
        strength = inputY > 0.0f ? 4.0f : 2.0f;

    // Asks CycleStep for a replacement. Dropping from slot 0 never does so, and dropping the
    // backup weapon does only on death.
    dropWeapon = currentWeapon != 0 && (deadDropped || currentWeapon != backupWeapon);
    UpdateTotalWeapons();

    // If no copy results, the weapon is still given up; there is just no pickup in the world.
    if (engine::GameObject* copy = CopyTemplate(dropped->IdentityFields().weaponDropObj)) {
        const engine::Transform* camera = mainCamTransform.Get();
        const engine::GameObject* player = playerObj.Get();
        // The push follows the player object's facing, while the starting point and rotation come
        // from the camera. The copy appears 0.25 ahead of the camera and 0.25 below it.
        const Vector3 forward = player ? player->transform()->forward() : transform()->forward();
        const Vector3 from = camera ? camera->position() : transform()->position();
        const engine::Quaternion facing = camera ? camera->rotation() : transform()->rotation();
        copy->transform()->SetPositionAndRotation(from + forward * 0.25f + Vector3(0.0f, -0.25f, 0.0f),
                                                  facing);
        if (engine::Rigidbody* body = copy->GetComponent<engine::Rigidbody>()) {
            body->AddForce(forward * strength, engine::ForceMode::Impulse);
            // Two independent coin flips choose the direction of the spin about the vertical and
            // sideways axes, giving four possible tumbles of equal strength.
            const float spinUp = engine::Random::value() > 0.5f ? 7.0f : -7.0f;
            body->AddRelativeTorque(Vector3(0.0f, spinUp, 0.0f), engine::ForceMode::Impulse);
            const float spinSide = engine::Random::value() > 0.5f ? 7.0f : -7.0f;
            body->AddRelativeTorque(Vector3(spinSide, 0.0f, 0.0f), engine::ForceMode::Impulse);
        }
    }

    // Death ends with empty hands. When counted weapons remain after an ordinary drop, no
    // selection starts here, and the choice falls to the frame loop through dropWeapon.
    if (deadDropped) {
        StartSelection(0);
    } else if (totalWeapons == 0 && currentWeapon != 0 && currentWeapon != backupWeapon) {
        const WeaponBehavior* backup = BehaviorOfSlot(backupWeapon);
        const FPSPlayer* vitals = FPSPlayerComponent.Get();
        const MissionStatus* gm = Current<MissionStatus>::Get();
        const bool toBackup = backup && backup->IdentityFields().haveWeapon && vitals &&
                              vitals->HitPoints() > 1.0f && gm && gm->PlayerDown();
        StartSelection(toBackup ? backupWeapon : 0);
    }
}

void PlayerWeapons::UpdateTotalWeapons() {
    totalWeapons = 0;
    // Starts at 1 because the empty hands are no weapon. Three owned weapons of which one is not
    // marked as counting give a total of 2.
    for (int slot = 1; slot < static_cast<int>(weaponOrder.size()); ++slot) {
        const WeaponBehavior* w = BehaviorOfSlot(slot);
        if (w && w->IdentityFields().haveWeapon && w->IdentityFields().addsToTotalWeaps) ++totalWeapons;
    }
}

void PlayerWeapons::GiveAllWeaponsAndAmmo() {
    // Goes through the behaviours gathered in Awake instead of the slots, so shop weapons that
    // were not chosen are included when they sit under the weapon root.
    for (const auto& ref : weaponBehaviors) {
        if (WeaponBehavior* w = ref.Get()) {
            w->SetOwned(true);
            w->SetAmmo(w->MagazineFields().maxAmmo);
        }
    }
}

WeaponBehavior* PlayerWeapons::BehaviorInHand() const {
    return CurrentWeaponBehaviorComponent.Get();
}

FPSRigidBodyWalker* PlayerWeapons::Walker() const {
    return FPSWalkerComponent.Get();
}

HeldWeapon* PlayerWeapons::WeaponInHand() const {
    return CurrentWeaponBehaviorComponent.Get();
}

InterfaceRef<HeldWeapon> PlayerWeapons::WeaponInHandRef() const {
    return CurrentWeaponBehaviorComponent;
}

const HeldWeapon* PlayerWeapons::FirstGrenade() const {
    // Takes entry 0 whatever type is selected, so cycling grenades does not change the answer.
    const engine::GameObject* grenade = grenadeOrder.empty() ? nullptr : grenadeOrder.front().Get();
    return grenade ? grenade->GetComponent<WeaponBehavior>() : nullptr;
}

void PlayerWeapons::CycleWeapon() {
    // Runs 1, 2, 3 and back to 1; empty hands lead to 1, and so does any slot above 3. Ownership
    // is not looked at here: SelectWeapon refuses a missing weapon, and the current one stays in
    // hand.
    const int next = currentWeapon > 2 ? 1 : currentWeapon + 1;
    StartRoutine(SelectWeapon(next, false, false));
}

}  // namespace game
