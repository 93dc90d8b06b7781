// MiniMapCam: see mini_map_cam.h.
#include "game/mission/mini_map_cam.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/current.h"
#include "game/common/player_view.h"
#include "game/weapons/sniper_scope.h"

namespace game {

CS_DEFINE_TYPE(MiniMapCam, engine::Behaviour)
void MiniMapCam::Reflect(engine::TypeBuilder<MiniMapCam>& t) {
    t.Field("target", &MiniMapCam::target)
        .Field("mapImage", &MiniMapCam::mapImage)
        .Method("FindTarget", &MiniMapCam::FindTarget);
}

bool MiniMapCam::Validate(std::string& error) const {
    // The camera is needed even without a map image, since this component moves and rests it.
    const engine::Camera* camera = GetComponent<engine::Camera>();
    if (!camera) return error = "MiniMapCam needs a Camera on its object", false;
    // Checked only when `mapImage` is set: a ready texture passes, and so does a size at least 1
    // wide, from which the camera makes one.
    if (mapImage && !camera->targetTexture && camera->targetTextureSize.x < 1.0f)
        return error = "MiniMapCam shows its camera on mapImage: the Camera needs a targetTextureSize", false;
    return true;
}

void MiniMapCam::Awake() {
    // The name is the one Reflect registers. Until the call comes, LateUpdate leaves the camera in
    // place unless the content has set `target`.
    Invoke("FindTarget", kFindTargetDelay);
}

void MiniMapCam::Start() {
    // The camera makes its target texture when it wakes, which may be after this component did.
    if (engine::Image* image = mapImage.Get())
        if (const engine::Camera* camera = GetComponent<engine::Camera>())
            image->runtimeTexture = camera->targetTexture;
    // The player's weapons are in the scene from its load, scopes with them (on inactive weapons too).
    std::vector<engine::Component*> found;
    engine::World::Current().FindObjectsOfType(SniperScope::StaticType(), found, true);
    // Held as Refs, so AnyScopeUp can skip a scope that no longer resolves. The list is filled
    // once, here.
    for (engine::Component* c : found) scopes_.emplace_back(static_cast<SniperScope*>(c));
}

bool MiniMapCam::AnyScopeUp() const {
    for (const engine::Ref<SniperScope>& scope : scopes_)
        if (const SniperScope* s = scope.Get(); s && s->Scoped()) return true;
    return false;
}

void MiniMapCam::OnEnable() {
    ShowMap(true);
}

void MiniMapCam::OnDisable() {
    ShowMap(false);
}

void MiniMapCam::ShowMap(bool show) {
    if (engine::Image* image = mapImage.Get()) image->gameObject()->SetActive(show);
}

// Overwrites `target` only on success; with no inventory the earlier value stays and a warning is
// logged.
void MiniMapCam::FindTarget() {
    // The current Arsenal is cast across to its component side to reach a transform. A null
    // Arsenal casts to null, so the one check below covers both failures.
    auto* inventory = dynamic_cast<engine::Component*>(Current<Arsenal>::Get());
    if (!inventory) {
        engine::Log::Warning("MiniMapCam \"", gameObject()->Path(), "\": no weapon inventory to follow");
        return;
    }
    target = inventory->transform();
}

void MiniMapCam::LateUpdate() {
    // Acts only when the scope state changes, not each frame, and comes before the target check so
    // the map rests even with nothing to follow.
    if (const bool rest = AnyScopeUp(); rest != restingForScope_) {
        restingForScope_ = rest;
        ShowMap(!rest);
        // Only the Camera component is switched off, not the object, so this LateUpdate keeps
        // running and can notice the scope going down.
        if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->SetEnabled(!rest);
    }
    const engine::Transform* t = target.Get();
    if (!t) return;
    engine::Transform* self = transform();
    const engine::Vector3 at = t->position();
    const engine::Vector3 own = self->eulerAngles(), heading = t->eulerAngles();
    // Height and x tilt stay the camera's own; the rest comes from the target. With the camera at
    // height 80 tilted 90, a target at (12, 3, -5) heading 40 gives position (12, 80, -5) and y
    // rotation 40.
    self->SetPositionAndRotation(engine::Vector3(at.x, self->position().y, at.z),
                                 engine::Math::Euler(own.x, heading.y, heading.z));
}

}  // namespace game
