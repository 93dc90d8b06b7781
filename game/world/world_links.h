// What the world interactables share: the player found once through the main camera's camera
// control, the one-shot sound of a pickup, and letting go of what is stuck in an object (bullet marks
// back to the pool, arrows falling free) before the object disappears.
#pragma once

#include "engine/audio/audio.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
}

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class PlayerWeapons;

struct PlayerLinks {
    engine::GameObject* player = nullptr;
    FPSPlayer* vitals = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    PlayerWeapons* weapons = nullptr;
    CameraControl* camera = nullptr;
};

// The player's pieces as the main camera's camera control links them; all null without a camera rig.
PlayerLinks FindPlayer();

// Pickup and crush sounds: volume 0.75, fully spatial, heard from 1 to 500 units.
void PlayPickupSound(const engine::AssetPath& clip, const engine::Vector3& position);

// Bullet marks below `go` go back under the pool and arrows stuck in it fall free (inactive
// children included).
void FreePooledObjects(engine::GameObject* go);

// Makes `go`'s collider ignore the player's capsule, so the player walks through it.
void IgnorePlayerCapsule(engine::GameObject* go, const PlayerLinks& player);

}  // namespace game
