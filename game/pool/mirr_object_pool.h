// MirrObjectPool: the mission's object pool. Each numbered entry holds copies of a template prefab,
// made once when the mission starts and then handed out in turn as a ring, so shells, bullet marks,
// projectiles and one-shot sounds cost no object creation during a fight. Idle copies are inactive
// children of the pool's object. Entry numbers are fixed by the scene content; entry 0 holds the
// temporary sound objects of PlayAudioAtPos, which is why other fields naming an entry use 0 for
// "not pooled".
//
//   GameObject* shell = MirrObjectPool::instance->SpawnPooledObj(1, ejectPoint, ejectRotation);
//   ...
//   MirrObjectPool::instance->RecyclePooledObj(1, shell);
//
// The ring does not ask whether a copy is still in use: once every copy of an entry is out, the
// oldest one is taken over and moved. A spawn on an entry without copies returns null (logged once
// per entry); callers skip what they would have done with the object.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "game/pool/multi_dimensional_pool.h"

namespace game {

class MirrObjectPool : public engine::Behaviour {
    CS_TYPE(MirrObjectPool)
public:
    // The live pool, published when its object wakes.
    static inline engine::Ref<MirrObjectPool> instance;

    // The entries (designer); an entry's number is its position in this list.
    std::vector<MultiDimensionalPool> objRegistry;
    // The pool's own object: idle pooled objects are its children.
    engine::Ref<engine::Transform> myTransform;
    // The player's body collider (the capsule on the player's object), found when the pool fills:
    // copies of entries marked ignorePlayerCollision never collide with it.
    engine::Ref<engine::Collider> FPSWalkerCapsule;

    // Refuses a list out of step with the content's pool table (pools.json): fields that name an
    // entry resolve to its number there, so an entry elsewhere would hand out the wrong copies.
    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;

    // Hands out the next copy of entry `entry`'s ring, activated and then placed. Null when the entry
    // does not exist or has no copies.
    engine::GameObject* SpawnPooledObj(int entry, const engine::Vector3& position,
                                       const engine::Quaternion& rotation);
    // Puts `obj` back under the pool's object, deactivated, and returns it; the ring position stays.
    // Null, with one log line, when `obj` is not a copy of that entry (it is left as it is).
    engine::GameObject* RecyclePooledObj(int entry, engine::GameObject* obj);

    bool filled() const { return filled_; }

private:
    // Makes every entry's copies. Runs once, at the start of the mission or at the first spawn if
    // one comes earlier (from a behaviour that starts before the pool).
    void Fill();
    MultiDimensionalPool* Entry(int entry, const char* operation);
    void IgnorePlayerBody(engine::GameObject* copy);

    bool filled_ = false;
};

}  // namespace game
