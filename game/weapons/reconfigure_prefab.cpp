// ReconfigurePrefab: one- or two-camera weapon rendering (see reconfigure_prefab.h).
#include "game/weapons/reconfigure_prefab.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/player/camera_control.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

CS_DEFINE_TYPE(ReconfigurePrefab, engine::Behaviour)
void ReconfigurePrefab::Reflect(engine::TypeBuilder<ReconfigurePrefab>& t) {
    using R = ReconfigurePrefab;
    t.Field("TwoCameraSetup", &R::TwoCameraSetup)
        .Field("MainCamera", &R::MainCamera)
        .Field("WeaponCamera", &R::WeaponCamera)
        .Field("WeaponObj", &R::WeaponObj)
        .Field("twoCamWeaponScale", &R::twoCamWeaponScale)
        .Field("oneCamWeaponScale", &R::oneCamWeaponScale)
        .Field("twoCamNearPlane", &R::twoCamNearPlane)
        .Field("oneCamNearPlane", &R::oneCamNearPlane)
        .Field("weaponCamNearPlane", &R::weaponCamNearPlane)
        .Field("mainTwoCamMask", &R::mainTwoCamMask)
        .Field("mainOneCamMask", &R::mainOneCamMask)
        .Field("shadeWeaponByRaycast", &R::shadeWeaponByRaycast)
        .Field("TwoCamState", &R::TwoCamState)
        .Field("OneCamState", &R::OneCamState);
}

void ReconfigurePrefab::Start() {
    if (const engine::GameObject* camera = MainCamera.Get())
        if (const auto* control = camera->GetComponent<CameraControl>())
            if (const engine::GameObject* player = control->playerObj.Get())
                walker_ = player->GetComponent<FPSRigidBodyWalker>();
    if (const engine::GameObject* weaponRoot = WeaponObj.Get()) {
        std::vector<WeaponBehavior*> found;
        weaponRoot->GetComponentsInChildren(found, true);
        weapons_.assign(found.begin(), found.end());
    }
    if (!MainCamera || !WeaponObj)
        engine::Log::Warning("ReconfigurePrefab on \"", gameObject()->Path(),
                             "\" needs MainCamera and WeaponObj; the set-up it cannot reach is skipped");
}

void ReconfigurePrefab::Update() {
    if (TwoCameraSetup && !TwoCamState) Apply(true);
    if (!TwoCameraSetup && !OneCamState) Apply(false);
}

void ReconfigurePrefab::Apply(bool twoCameras) {
    if (engine::GameObject* camera = MainCamera.Get()) {
        if (auto* view = camera->GetComponent<engine::Camera>()) {
            view->cullingMask = twoCameras ? mainTwoCamMask : mainOneCamMask;
            view->nearClipPlane = twoCameras ? twoCamNearPlane : oneCamNearPlane;
        }
    }
    if (engine::GameObject* weaponRoot = WeaponObj.Get())
        weaponRoot->transform()->SetLocalScale(
            engine::Vector3(twoCameras ? twoCamWeaponScale : oneCamWeaponScale));
    // Drawn by its own camera the weapon cannot enter walls; drawn by the main camera the sphere keeps
    // the head far enough from them.
    if (const FPSRigidBodyWalker* walker = walker_.Get())
        if (engine::SphereCollider* sphere = walker->sphereCol.Get()) sphere->SetEnabled(!twoCameras);
    // The renderer draws no image effects (sun shafts, colour curves, bloom), so there are none to
    // switch. A weapon drawn by its own camera is lit where the large copy stands, not where the
    // player is: its shading comes from the ray toward the sun instead.
    for (const engine::Ref<WeaponBehavior>& weapon : weapons_)
        if (WeaponBehavior* w = weapon.Get()) w->SetShadedByRaycast(twoCameras && shadeWeaponByRaycast);
    if (engine::GameObject* weaponCamera = WeaponCamera.Get()) {
        if (twoCameras)
            if (auto* view = weaponCamera->GetComponent<engine::Camera>())
                view->nearClipPlane = weaponCamNearPlane;
        weaponCamera->SetActive(twoCameras);
    }
    TwoCamState = twoCameras;
    OneCamState = !twoCameras;
}

}  // namespace game
