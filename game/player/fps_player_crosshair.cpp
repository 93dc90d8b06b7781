// FPSPlayer: the crosshair and the hit marker. Both are screen textures copied from their templates
// when the player is created, one square `crosshairSize` of the screen width across, over the middle
// of the screen (or, with free aim or `raycastCrosshair`, over what the weapon points at). The
// crosshair hides while reloading and, for most weapons, while aiming down the sights, and comes
// back 0.2 s after the aim ends; its alpha follows the aim mode. A confirmed hit on an NPC shows the
// hit marker for 0.3 s with one sound, except with a melee weapon in hand.
#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/render/render.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/template_copy.h"
#include "game/player/weapon_pivot.h"

namespace game {

namespace Time = engine::Time;
using engine::Vector3;

namespace {

constexpr float kHitMarkerSeconds = 0.3f;
// The crosshair returns this long after the aim ends, once the weapon has come down from the eye.
constexpr float kCrosshairReturnSeconds = 0.2f;
constexpr float kCrosshairRayLength = 100.0f;
// On a miss the crosshair sits where the weapon points this far away.
constexpr float kMissPointDistance = 2000.0f;
// How fast the crosshair follows its target point (share per second).
constexpr float kCrosshairFollowRate = 80.0f;
constexpr float kHitMarkerAlpha = 0.2f;
constexpr float kCreatedAlpha = 0.5f;
const Vector3 kScreenMiddle(0.5f, 0.5f, 0.0f);

// The crosshair's alpha by the aim mode: the first row that matches.
struct TintCase {
    bool deadzoneZooming, deadzoneLooking, swayLeadingMode, thirdPerson, zoomed;
};
float CrosshairAlpha(const TintCase& c) {
    constexpr float kThirdPersonFreeAim = 0.4f, kZoomedFreeAim = 0.5f, kSwayLeading = 0.4f,
                    kFreeLooking = 0.6f, kNormal = 0.4f;
    if (c.deadzoneZooming) {
        if (c.thirdPerson) return kThirdPersonFreeAim;
        if (c.zoomed) return kZoomedFreeAim;
        return c.swayLeadingMode ? kSwayLeading : 0.0f;
    }
    return c.deadzoneLooking ? kFreeLooking : kNormal;
}

bool IsMeleeWeapon(const HeldWeapon& w) {
    return w.MeleeSwingDelay() > 0.0f;
}

// The reticle colours are written as tints of a legacy screen texture, where an alpha of 0.5 shows
// the texture as drawn: the element shows twice the alpha (a reticle at 0.4 is 80 % opaque, the hit
// marker at 0.2 is 40 %).
constexpr float kTintScale = 2.0f;
engine::Color Shown(engine::Color c) {
    c.a = std::min(1.0f, c.a * kTintScale);
    return c;
}

}  // namespace

void FPSPlayer::MakeCrosshair() {
    auto copy = [this](const engine::AssetPath& templ, engine::Ref<engine::GameObject>& instance,
                       engine::Ref<engine::ScreenTexture>& texture, const char* field) {
        engine::GameObject* go = CopyTemplate(templ);
        if (!go) return;
        go->transform()->SetPositionAndRotation(kScreenMiddle, transform()->rotation());
        instance = go;
        texture = go->GetComponent<engine::ScreenTexture>();
        if (!texture)
            engine::Log::Warning("FPSPlayer: the ", field, " template \"", templ.path,
                                 "\" has no ScreenTexture; it is not shown");
    };
    copy(crosshair.CrosshairGuiObj, view.CrosshairGuiObjInstance, view.CrosshairGuiTexture,
         "CrosshairGuiObj");
    copy(crosshair.hitmarkerGuiObj, view.hitmarkerGuiObjInstance, view.hitmarkerGuiTexture,
         "hitmarkerGuiObj");
    engine::ScreenTexture* cross = view.CrosshairGuiTexture.Get();
    engine::ScreenTexture* marker = view.hitmarkerGuiTexture.Get();
    if (cross) cross->texture = crosshair.aimingReticle;
    if (marker) {
        marker->texture = crosshair.hitmarkerReticle;
        marker->SetEnabled(false);
    }
    crosshair.pickupReticleColor.a = kCreatedAlpha;
    if (crosshair.crosshairEnabled) {
        crosshair.reticleColor.a = kCreatedAlpha;
        if (marker) marker->color = Shown(crosshair.hitmarkerColor);
    } else {
        crosshair.reticleColor.a = 0.0f;
        for (engine::ScreenTexture* t : {cross, marker})
            if (t) t->color = Shown(crosshair.reticleColor);
    }
}

void FPSPlayer::CoverCrosshair(bool covered) {
    for (engine::GameObject* go : {view.CrosshairGuiObjInstance.Get(), view.hitmarkerGuiObjInstance.Get()})
        if (go && go->activeSelf() == covered) go->SetActive(!covered);
}

void FPSPlayer::CrosshairSizeStep() {
    engine::ScreenTexture* cross = view.CrosshairGuiTexture.Get();
    if (!cross) return;
    const float width = static_cast<float>(engine::Screen::width());
    const float side = crosshair.crosshairSize * width;
    if (width == view.oldWidth && cross->pixelInset.width == side) return;
    view.crossRect = engine::UiRect{-side / 2.0f, -side / 2.0f, side, side};
    cross->pixelInset = view.crossRect;
    if (engine::ScreenTexture* marker = view.hitmarkerGuiTexture.Get()) marker->pixelInset = view.crossRect;
    view.oldWidth = width;
}

void FPSPlayer::UpdateHitmarker() {
    engine::ScreenTexture* marker = view.hitmarkerGuiTexture.Get();
    if (Time::time() < aim.hitTime + kHitMarkerSeconds) {
        const HeldWeapon* weapon = CurrentWeapon();
        const bool melee = weapon && (weapon->MeleeSwingDelay() != 0.0f || weapon->MeleeActive());
        if (aim.hitMarkerState || melee) return;
        if (marker) marker->SetEnabled(true);
        if (engine::AudioSource* fx = audio.hitmarkfx.Get(); fx && !crosshair.hitMarker.empty())
            fx->PlayOneShot(crosshair.hitMarker, 1.0f);
        aim.hitMarkerState = true;
    } else {
        aim.hitMarkerState = false;
        if (marker) marker->SetEnabled(false);
    }
}

void FPSPlayer::CrosshairVisibilityStep() {
    engine::ScreenTexture* cross = view.CrosshairGuiTexture.Get();
    const HeldWeapon* weapon = CurrentWeapon();
    if (!cross || !weapon) return;
    const HeldWeapon::Sights sights = weapon->CrosshairSights();
    const bool block = weapon->BlockGuard().zoomIsBlock;
    const bool thirdPerson = links.CameraControlComponent && links.CameraControlComponent->thirdPersonActive;
    const float now = Time::time();

    auto show = [&] {
        const bool midStepReload = sights.shellByShell && sights.lastReload;
        if (midStepReload || now <= aim.zoomStopTime + kCrosshairReturnSeconds) return;
        if (!view.crosshairVisibleState) cross->SetEnabled(true);
        view.crosshairVisibleState = true;
    };
    auto hide = [&] {
        // A blade keeps its crosshair as it is (it has no sights to raise); so do empty hands.
        if ((IsMeleeWeapon(*weapon) && !block) || sights.unarmed) return;
        if (thirdPerson) return show();
        if (view.crosshairVisibleState) cross->SetEnabled(false);
        view.crosshairVisibleState = false;
    };

    const bool dzAiming = links.MouseLookComponent && links.MouseLookComponent->dzAiming;
    if (links.IronsightsComponent && links.IronsightsComponent->ReloadingWeapon())
        hide();
    else if (aim.zoomed)
        (dzAiming && !block) || sights.showZoomedCrosshair ? show() : hide();
    else
        show();
}

void FPSPlayer::CrosshairTintStep() {
    const HeldWeapon* weapon = CurrentWeapon();
    float alpha = 0.0f;
    if (!crosshair.crosshairEnabled) {
        engine::Log::Info("no Crashair");
    } else if (weapon && weapon->CrosshairSights().showAimingCrosshair) {
        const WeaponPivot* pivot = links.WeaponPivotComponent.Get();
        alpha = CrosshairAlpha(
            {pivot && pivot->deadzoneZooming, pivot && pivot->deadzoneLooking,
             pivot && pivot->swayLeadingMode,
             links.CameraControlComponent && links.CameraControlComponent->thirdPersonActive, aim.zoomed});
    }
    crosshair.reticleColor.a = alpha;
    if (engine::ScreenTexture* cross = view.CrosshairGuiTexture.Get())
        cross->color = Shown(crosshair.reticleColor);
}

void FPSPlayer::UpdateReticle(bool reticleType) {
    engine::ScreenTexture* cross = view.CrosshairGuiTexture.Get();
    if (reticleType) {
        if (cross) {
            cross->texture = crosshair.aimingReticle;
            cross->color = Shown(crosshair.reticleColor);
        }
        view.crosshairTextureState = false;
    } else {
        if (cross) {
            cross->texture = view.pickupTex;
            cross->color = Shown(crosshair.pickupReticleColor);
        }
        view.crosshairTextureState = true;
    }
}

void FPSPlayer::LateUpdate() {
    engine::ScreenTexture* cross = view.CrosshairGuiTexture.Get();
    const HeldWeapon* weapon = CurrentWeapon();
    const bool dzAiming = links.MouseLookComponent && links.MouseLookComponent->dzAiming;
    engine::Transform* cam = links.mainCamTransform.Get();
    const engine::Camera* camera = cam ? cam->gameObject()->GetComponent<engine::Camera>() : nullptr;
    view.crosshairPos = kScreenMiddle;
    if ((dzAiming || crosshair.raycastCrosshair) && weapon && camera && engine::PhysicsModule::Current()) {
        const HeldWeapon::Sights sights = weapon->CrosshairSights();
        if (!sights.unarmed) {
            Vector3 target;
            if (engine::Physics::Raycast(cam->position(), sights.weaponLookDirection, view.crosshairHit,
                                         kCrosshairRayLength, useReach.rayMask))
                target = view.crosshairHit.point;
            else
                target = sights.origin + sights.weaponLookDirection * kMissPointDistance;
            view.camCrosshairPos = camera->WorldToScreenPoint(target);
            view.crosshairPos =
                Vector3(view.camCrosshairPos.x / static_cast<float>(engine::Screen::width()),
                        view.camCrosshairPos.y / static_cast<float>(engine::Screen::height()), 0.0f);
        }
    }
    if (cross) {
        const float share = std::min(1.0f, kCrosshairFollowRate * Time::deltaTime());
        const Vector3 at = engine::Math::Lerp(cross->transform()->position(), view.crosshairPos, share);
        cross->transform()->SetPosition(at);
        if (engine::ScreenTexture* marker = view.hitmarkerGuiTexture.Get())
            marker->transform()->SetPosition(at);
    }
    crosshair.hitmarkerColor.a = kHitMarkerAlpha;
    if (engine::ScreenTexture* marker = view.hitmarkerGuiTexture.Get())
        marker->color = Shown(crosshair.hitmarkerColor);
}

}  // namespace game
