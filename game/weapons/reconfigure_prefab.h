// ReconfigurePrefab: the camera set-up switch on the player rig. With two cameras the weapon is
// drawn large by its own weapon camera (so it never pokes into walls); with one the main camera draws
// it at true scale and the player's sphere collider keeps it out of walls. Each frame it applies the
// set-up that `TwoCameraSetup` asks for, only when that differs from the one applied last.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class FPSRigidBodyWalker;
class WeaponBehavior;

class ReconfigurePrefab : public engine::Behaviour {
    CS_TYPE(ReconfigurePrefab)
public:
    bool TwoCameraSetup = true;
    // The main camera, the weapon camera object and the weapon root (designer).
    engine::Ref<engine::GameObject> MainCamera;
    engine::Ref<engine::GameObject> WeaponCamera;
    engine::Ref<engine::GameObject> WeaponObj;
    float twoCamWeaponScale = 20.0f;
    float oneCamWeaponScale = 1.0f;
    float twoCamNearPlane = 0.22f;
    float oneCamNearPlane = 0.02f;
    float weaponCamNearPlane = 0.45f;
    // What the main camera draws in each set-up (layer masks).
    int mainTwoCamMask = -1;
    int mainOneCamMask = -1;
    bool shadeWeaponByRaycast = true;
    // Which set-up was applied last.
    bool TwoCamState = false;
    bool OneCamState = false;

    void Start() override;
    void Update() override;

private:
    void Apply(bool twoCameras);
    engine::Ref<FPSRigidBodyWalker> walker_;
    // Every weapon under the weapon root, the inactive ones included.
    std::vector<engine::Ref<WeaponBehavior>> weapons_;
};

}  // namespace game
