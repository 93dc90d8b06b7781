// WaterZone: see water_zone.h.
#include "game/world/water_zone.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/weapons/player_weapons.h"
#include "game/world/world_links.h"

namespace game {

namespace {

// Runs a body of water: splashes, the player's swimming state, and the look and sound below the
// surface. Start collects the player's parts and saves the scene's fog and light for
// UnderwaterView to put back. Two paths then run side by side: trigger events drive swimming
// through EnterWater and ExitWater, while Update tests the camera against the volume and switches
// the view through UnderwaterView. A player can therefore swim while the view is still above
// water.
constexpr float kSplashVolume = 1.0f;
constexpr float kFastSplashDepth = 0.15f;  // "FastSplash" sits a little under the surface
constexpr float kSplashLift = 0.01f;
constexpr float kTrailLift = 0.0005f;

// Decides which objects other than the player make a splash; anything without one of these tags or
// this name enters silently.
bool Splashes(const engine::GameObject& go) {
    for (const char* tag : {"Usable", "Metal", "Wood", "Glass", "Flesh"})
        if (go.CompareTag(tag)) return true;
    return go.name() == "Chest";
}

// Every child of `root` to (x, y, z) of the surface point; effects among them start again.
void PlaceChildren(engine::Transform* root, const engine::Vector3& at, float fastY) {
    if (!root) return;
    for (engine::Transform* child : root->children()) {
        const bool fast = child->gameObject()->name() == "FastSplash";
        child->SetPosition(engine::Vector3(at.x, fast ? fastY : at.y, at.z));
        if (auto* fx = child->gameObject()->GetComponent<engine::ParticleSystem>()) fx->Play();
    }
}

void SetShown(engine::Transform* t, bool shown) {
    if (t) t->gameObject()->SetActive(shown);
}

}  // namespace

CS_DEFINE_TYPE(WaterZone, engine::Behaviour)
void WaterZone::Reflect(engine::TypeBuilder<WaterZone>& t) {
    t.Field("underwaterSound", &WaterZone::underwaterSound)
        .Field("aboveWaterAudioSources", &WaterZone::aboveWaterAudioSources)
        .Field("waterPlane", &WaterZone::waterPlane)
        .Field("waterPlaneTop", &WaterZone::waterPlaneTop)
        .Field("waterSplash", &WaterZone::waterSplash)
        .Field("splashTrail", &WaterZone::splashTrail)
        .Field("changeSunlightColor", &WaterZone::changeSunlightColor)
        .Field("SunlightObj", &WaterZone::SunlightObj)
        .Field("underwaterSunightColor", &WaterZone::underwaterSunightColor)
        .Field("underwaterLightEnabled", &WaterZone::underwaterLightEnabled)
        .Field("underwaterLightColor", &WaterZone::underwaterLightColor)
        .Field("useCausticsLight", &WaterZone::useCausticsLight)
        .Field("causticsLight", &WaterZone::causticsLight)
        .Field("underwaterFogEnabled", &WaterZone::underwaterFogEnabled)
        .Field("underwaterFogMode", &WaterZone::underwaterFogMode)
        .Field("underwaterFogColor", &WaterZone::underwaterFogColor)
        .Field("underwaterFogDensity", &WaterZone::underwaterFogDensity)
        .Range(0.0, 10.0)
        .Field("underwaterLinearFogStart", &WaterZone::underwaterLinearFogStart)
        .Field("underwaterLinearFogEnd", &WaterZone::underwaterLinearFogEnd);
}

bool WaterZone::Validate(std::string& error) const {
    const engine::Collider* c = GetComponent<engine::Collider>();
    // The failing returns use the comma operator: the message is assigned first, then false is the
    // value returned.
    if (!c) return error = "needs a trigger collider on its object: its top is the water surface", false;
    if (!c->isTrigger()) return error = "its collider must be a trigger (\"isTrigger\": true)", false;
    const float height = c->bounds().size().y;
    if (!(height > 0.0f))
        return error = engine::Log::Concat("its trigger has no height (", height,
                                           "): the water needs a volume whose top is the surface"),
               false;
    // Equal distances pass, and the order is checked even when the underwater fog is switched off.
    if (underwaterLinearFogEnd < underwaterLinearFogStart)
        return error = "\"underwaterLinearFogEnd\" must not be below \"underwaterLinearFogStart\"", false;
    return true;
}

// The surface is the top of the trigger's box, read anew on each call so that it follows a volume
// that moves. Without a collider the object's own height stands in.
float WaterZone::Surface() const {
    const engine::Collider* c = volume_.Get();
    return c ? c->bounds().max().y : transform()->position().y;
}

// The collider must sit on the very object found at start and carry the tag. Colliders on other
// objects, even children of the player, do not count.
bool WaterZone::IsPlayerBody(const engine::Collider* c) const {
    return c->gameObject()->CompareTag("Player") && c->gameObject() == player_.Get();
}

void WaterZone::Start() {
    volume_ = GetComponent<engine::Collider>();
    const PlayerLinks links = FindPlayer();
    player_ = links.player;
    walker_ = links.walker;
    weapons_ = links.weapons;
    camera_ = links.camera;
    if (links.player) footsteps_ = links.player->GetComponent<Footsteps>();
    if (!links.walker)
        engine::Log::Warning("WaterZone \"", gameObject()->Path(), "\": no player found; the water is still");
    // The lean collider must not raise this trigger's events: if it sat on the player's object it
    // would pass IsPlayerBody, and its leaving would end the swim.
    if (FPSRigidBodyWalker* walker = links.walker; walker && volume_)
        if (engine::Collider* lean = walker->leanCol.Get())
            engine::Physics::IgnoreCollision(volume_.Get(), lean, true);

    // This source stays silent until UnderwaterView starts it, and is paused rather than stopped
    // on surfacing.
    auto* loop = gameObject()->AddComponent<engine::AudioSource>();
    loop->playOnAwake = false;
    loop->loop = true;
    loop->volume = kLoopVolume;
    loop->clip = underwaterSound;
    loop_ = loop;

    // The scene's look as it stands, to come back to.
    std::vector<engine::Component*> found;
    // The active settings are kept only if they turn up as a component in the world. Otherwise
    // `settings_` stays null, and UnderwaterView leaves fog and ambient light alone.
    engine::World::Current().FindObjectsOfType(engine::RenderSettings::StaticType(), found);
    for (engine::Component* c : found)
        if (c == &engine::RenderSettings::Active()) settings_ = static_cast<engine::RenderSettings*>(c);
    // These values must be saved before the first dive, or the water's own colours would be stored
    // as the scene's normal look.
    if (const engine::RenderSettings* s = settings_.Get()) {
        fogEnabled = s->fog;
        origFogMode = s->fogMode;
        origFogColor = s->fogColor;
        origFogDensity = s->fogDensity;
        origLinearFogStart = s->fogStartDistance;
        origLinearFogEnd = s->fogEndDistance;
        origLightColor = s->ambientLight;
    }
    // A light chosen by the designer is kept; otherwise the first active directional light is
    // taken as the sun.
    if (!SunlightObj)
        for (engine::Light* light : engine::Light::allLights())
            if (light->type == engine::LightType::Directional && light->isActiveAndEnabled()) {
                SunlightObj = light;
                break;
            }
    if (const engine::Light* sun = SunlightObj.Get()) origSunightColor = sun->color;
    // Only the height is kept, because Update later moves the plane sideways with the player.
    if (engine::Transform* plane = waterPlane.Get()) underwaterYpos = plane->position().y;
    // Set directly, because UnderwaterView acts only on a change of state and so cannot be relied
    // on to set the first one.
    ShowSurfaces(false);
    ExitWater();
}

// Called on a splashing entry and again for as long as the player stays in the volume, so
// everything here must bear repeating. It works out the depth afresh from the capsule and the
// eyes.
void WaterZone::EnterWater() {
    FPSRigidBodyWalker* walker = walker_.Get();
    if (!walker || !walker->capsule) return;
    const float now = engine::Time::time();
    const float top = walker->capsule->bounds().max().y;
    const float surface = Surface();
    // Swimming begins once the top of the capsule is no more than kSwimDepth above the surface.
    // Being fully below additionally requires swimming, and the head counts as under by eye height
    // alone.
    const bool swimming = top - kSwimDepth <= surface;
    const bool headUnder = walker->posture.eyePos.y <= surface;
    walker->SetWaterDepth(swimming, swimming && top - kBelowDepth <= surface, headUnder, now);
    // The clock starts once per visit. The flag is cleared only in ExitWater, so wading through a
    // shallow spot inside the volume does not restart it.
    if (swimming && !swimTimeState) {
        walker->StartSwimClock(now);
        swimTimeState = true;
    }
    if (headUnder) return;
    const bool moving = walker->speeds.inputX != 0.0f || walker->speeds.inputY != 0.0f;
    // The trail is drawn only while there is movement input and the head is above water, and at
    // most once per kTrailInterval.
    if (moving && now - splashTrailTime > kTrailInterval) {
        const engine::Vector3 p = walker->transform()->position();
        // Both heights are the same, so a child named "FastSplash" gets no special place in the
        // trail.
        PlaceChildren(splashTrail.Get(), engine::Vector3(p.x, surface + kTrailLift, p.z),
                      surface + kTrailLift);
        splashTrailTime = now;
    }
}

// Must bear being called repeatedly and out of the water: Start calls it once, and Update calls it
// each frame while the player is switched off.
void WaterZone::ExitWater() {
    swimTimeState = false;
    FPSRigidBodyWalker* walker = walker_.Get();
    if (!walker) return;
    walker->LeaveWater();
}

void WaterZone::Splash(const engine::Vector3& at) {
    const float surface = Surface();
    // With the surface at y = 5 the effects go to 5.01, and the one named "FastSplash" to 4.85.
    PlaceChildren(waterSplash.Get(), engine::Vector3(at.x, surface + kSplashLift, at.z),
                  surface - kFastSplashDepth);
    lastSplashTime = engine::Time::time();
}

void WaterZone::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other->gameObject();
    const engine::Vector3 at = go->transform()->position();
    const engine::AssetPath* land = footsteps_ ? &footsteps_->waterLand : nullptr;
    if (IsPlayerBody(other)) {
        // A player who walks in leaves here without sound or splash; OnTriggerStay then takes over
        // the swimming state.
        const FPSRigidBodyWalker* walker = walker_.Get();
        // A player walking in does not splash; one jumping or falling in does.
        if (!walker || !(walker->airborne.jumping || !walker->ground.grounded)) return;
        EnterWater();
        if (land) PlayAudioAtPos::PlayClipAt(*land, at, kSplashVolume, 0.0f, 1.0f, 1.0f, 500.0f);
        Splash(at);
        return;
    }
    // The height tested is that of the object's origin. One that enters from the side or from
    // below, deeper than kSplashDepth, makes no splash.
    if (!Splashes(*go) || at.y <= Surface() - kSplashDepth) return;
    // All splashes share one set of effects, so another one too soon would pull them away from the
    // last place. The player's splash skips this test but sets the same timer, and so holds back
    // those of objects.
    if (engine::Time::time() - lastSplashTime <= kSplashInterval) return;
    if (land) PlayAudioAtPos::PlayClipAt(*land, at, kSplashVolume, 1.0f, 1.0f, 1.0f, 500.0f);
    Splash(at);
}

void WaterZone::OnTriggerStay(engine::Collider* other) {
    // Keeps depth and head state current while the player moves about inside; the enter event
    // alone would fix them at the moment of entry.
    if (IsPlayerBody(other)) EnterWater();
}

void WaterZone::OnTriggerExit(engine::Collider* other) {
    if (IsPlayerBody(other)) ExitWater();
}

void WaterZone::Update() {
    engine::GameObject* player = player_.Get();
    // The two calls are made here so that the reset does not depend on an exit event arriving for
    // a player that was switched off.
    if (player && !player->activeInHierarchy()) {
        // A player switched off (dead, between lives) is out of the water and sees above it.
        ExitWater();
        UnderwaterView(false);
        return;
    }
    const CameraControl* camera = camera_.Get();
    const engine::Collider* c = volume_.Get();
    if (!camera || !c) return;
    const engine::Transform* cam = camera->transform();
    // The point tested lies kCameraDip from the camera along its own down direction, not straight
    // down in the world. It must be inside the whole box, so a camera beside or beneath the volume
    // is not under water.
    const bool under = c->bounds().Contains(cam->position() - cam->up() * kCameraDip);
    UnderwaterView(under);
    if (under && walker_ && walker_->surroundings.holdingBreath)
        if (engine::Transform* plane = waterPlane.Get()) {
            // While the player holds their breath the plane follows them in x and z, at the height
            // it had at start.
            const engine::Vector3 p = player->transform()->position();
            plane->SetPosition(engine::Vector3(p.x, underwaterYpos, p.z));
        }
}

// Of the two planes, exactly one is shown at a time. The caustics light also needs its own switch
// to be on.
void WaterZone::ShowSurfaces(bool under) {
    SetShown(waterPlane.Get(), under);
    SetShown(waterPlaneTop.Get(), !under);
    if (engine::Light* caustics = causticsLight.Get())
        caustics->gameObject()->SetActive(under && useCausticsLight);
}

void WaterZone::UnderwaterView(bool under) {
    // Update calls this each frame, so only a change may pass; otherwise the loop would be started
    // and the lights and sources set again every frame.
    if (under == effectsState) return;
    effectsState = under;
    engine::RenderSettings* s = settings_.Get();
    engine::Light* sun = SunlightObj.Get();
    if (engine::AudioSource* loop = loop_.Get()) {
        if (under && !underwaterSound.empty())
            loop->Play();
        else if (!under)
            loop->Pause();
    }
    // These sources are paused, not stopped, so that UnPause can carry on where they left off.
    for (const auto& ref : aboveWaterAudioSources)
        if (engine::AudioSource* source = ref.Get()) under ? source->Pause() : source->UnPause();
    if (under) {
        // Shots fired under water flash in the water's colour (kept after surfacing).
        if (PlayerWeapons* weapons = weapons_.Get()) {
            weapons->TintUnderwaterFlash(underwaterFogColor);
        }
        // Fog, ambient light and sun colour each have their own switch, and one that is off leaves
        // that part of the scene as it is.
        if (s && underwaterFogEnabled) {
            s->fog = true;
            s->fogColor = underwaterFogColor;
            s->fogDensity = underwaterFogDensity;
            s->fogMode = underwaterFogMode;
            s->fogStartDistance = underwaterLinearFogStart;
            s->fogEndDistance = underwaterLinearFogEnd;
        }
        if (s && underwaterLightEnabled) s->ambientLight = underwaterLightColor;
        if (sun && changeSunlightColor) sun->color = underwaterSunightColor;
    } else {
        // Fog and ambient light return to the values saved in Start whatever the switches say, so
        // a change made to them elsewhere since then does not last past a dive.
        if (s) {
            s->fog = fogEnabled;
            s->fogColor = origFogColor;
            s->fogDensity = origFogDensity;
            s->fogMode = origFogMode;
            s->fogStartDistance = origLinearFogStart;
            s->fogEndDistance = origLinearFogEnd;
            s->ambientLight = origLightColor;
        }
        // Guarded by the same switch as the tint, so a sun that was never tinted is left alone.
        if (sun && changeSunlightColor) sun->color = origSunightColor;
    }
    ShowSurfaces(under);
    if (CameraControl* camera = camera_.Get()) camera->SetViewUnderwater(under);
}

}  // namespace game
