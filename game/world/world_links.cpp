// The world interactables' shared links to the player, the pool and the one-shot sounds.
#include "game/world/world_links.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/fade_out_decals.h"
#include "game/weapons/player_weapons.h"

namespace game {

namespace {
// Gives world objects one way to reach the player and to clean up before they vanish. The lookup
// starts at the main camera and follows its links to the body and the weapons, and the resulting
// struct is what IgnorePlayerCapsule takes. Its pointers may be null one by one, so callers check
// those they use.
constexpr float kPickupVolume = 0.75f;
constexpr float kPickupMinDist = 1.0f;
constexpr float kPickupMaxDist = 500.0f;
}  // namespace

PlayerLinks FindPlayer() {
    PlayerLinks links;
    engine::GameObject* cameraObj = engine::GameObject::FindWithTag("MainCamera");
    links.camera = cameraObj ? cameraObj->GetComponent<CameraControl>() : nullptr;
    if (!links.camera) return links;
    links.player = links.camera->playerObj.Get();
    if (links.player) {
        links.vitals = links.player->GetComponent<FPSPlayer>();
        links.walker = links.player->GetComponent<FPSRigidBodyWalker>();
    }
    if (engine::GameObject* root = links.camera->weaponObj.Get())
        links.weapons = root->GetComponent<PlayerWeapons>();
    // Covers both a camera without a weapon root and a root lacking the component. It is not
    // reached when the camera itself is missing.
    if (!links.weapons) links.weapons = PlayerWeapons::instance.Get();
    return links;
}

void PlayPickupSound(const engine::AssetPath& clip, const engine::Vector3& position) {
    PlayAudioAtPos::PlayClipAt(clip, position, kPickupVolume, 1.0f, 1.0f, kPickupMinDist, kPickupMaxDist);
}

void FreePooledObjects(engine::GameObject* go) {
    FadeOutDecals::ReleaseMarksUnder(go->transform());
    ArrowObject::ReleaseStuckIn(go);
}

// Does nothing if the object has no collider or the walker or its capsule is missing.
void IgnorePlayerCapsule(engine::GameObject* go, const PlayerLinks& player) {
    engine::Collider* own = go->GetComponent<engine::Collider>();
    if (own && player.walker && player.walker->capsule)
        engine::Physics::IgnoreCollision(own, player.walker->capsule.Get(), true);
}

}  // namespace game
