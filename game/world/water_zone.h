// WaterZone: one body of water. Its own collider is a trigger whose top is the water surface. While
// the player's body is inside, it drives the locomotion's water flags (in the water, swimming, below
// the surface, holding breath: the locomotion swims, sinks, and drowns a player who stays under too
// long); a jump into it, or an object falling in, splashes. Separately, whenever the camera is under
// the surface, it switches the scene to the underwater look and sound: fog, ambient light and sun
// tint, the surface seen from below, the underwater loop with the above-water sources paused. The
// scene's own values come back when the camera surfaces.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

class CameraControl;
class FPSRigidBodyWalker;
class Footsteps;
class PlayerWeapons;

class WaterZone : public engine::Behaviour {
    CS_TYPE(WaterZone)
public:
    // The player swims once the surface is within this of the top of the body, is below the water
    // within kBelowDepth; a splash counts only for objects higher than kSplashDepth under the surface.
    static constexpr float kSwimDepth = 0.95f;
    static constexpr float kBelowDepth = 0.9f;
    static constexpr float kSplashDepth = 0.4f;
    static constexpr float kSplashInterval = 0.6f;
    static constexpr float kTrailInterval = 0.075f;
    // The camera counts as under water a little before its centre goes under (the near plane).
    static constexpr float kCameraDip = 0.2f;
    static constexpr float kLoopVolume = 0.8f;

    engine::AssetPath underwaterSound;
    std::vector<engine::Ref<engine::AudioSource>> aboveWaterAudioSources;
    engine::Ref<engine::Transform> waterPlane, waterPlaneTop;
    float underwaterYpos = 0.0f;
    engine::Ref<engine::Transform> waterSplash, splashTrail;
    bool changeSunlightColor = false;
    engine::Ref<engine::Light> SunlightObj;
    engine::Color underwaterSunightColor{0.15f, 0.32f, 0.4f, 1.0f};
    bool underwaterLightEnabled = false;
    engine::Color underwaterLightColor{0.15f, 0.32f, 0.4f, 1.0f};
    bool useCausticsLight = false;
    engine::Ref<engine::Light> causticsLight;
    bool underwaterFogEnabled = false;
    engine::FogMode underwaterFogMode = engine::FogMode::Linear;
    engine::Color underwaterFogColor{0.15f, 0.32f, 0.4f, 1.0f};
    float underwaterFogDensity = 0.15f;
    float underwaterLinearFogStart = 0.0f;
    float underwaterLinearFogEnd = 15.0f;

    // Runtime.
    bool swimTimeState = false;
    bool effectsState = false;
    float lastSplashTime = 0.0f;
    float splashTrailTime = 0.0f;

    bool Validate(std::string& error) const override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // The height of the water surface: the top of the zone's collider.
    float Surface() const;
    // The player is in the water: the flags the locomotion swims by.
    void EnterWater();
    // The player is out: every water flag cleared.
    void ExitWater();

private:
    engine::Ref<engine::Collider> volume_;
    engine::Ref<engine::GameObject> player_;
    engine::Ref<FPSRigidBodyWalker> walker_;
    engine::Ref<Footsteps> footsteps_;
    engine::Ref<PlayerWeapons> weapons_;
    engine::Ref<CameraControl> camera_;
    engine::Ref<engine::AudioSource> loop_;
    engine::Ref<engine::RenderSettings> settings_;
    // The scene's look, restored on surfacing.
    bool fogEnabled = false;
    engine::FogMode origFogMode = engine::FogMode::Linear;
    engine::Color origFogColor, origLightColor, origSunightColor;
    float origFogDensity = 0.0f, origLinearFogStart = 0.0f, origLinearFogEnd = 0.0f;

    bool IsPlayerBody(const engine::Collider* c) const;
    void Splash(const engine::Vector3& at);
    void UnderwaterView(bool under);
    void ShowSurfaces(bool under);
};

}  // namespace game
