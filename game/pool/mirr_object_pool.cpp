// MirrObjectPool: the mission's object pool (see mirr_object_pool.h).
#include "game/pool/mirr_object_pool.h"

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/common/current.h"
#include "game/common/player_view.h"

namespace game {

namespace Log = engine::Log;

// Fill builds one ring of inactive copies per entry, and SpawnPooledObj and RecyclePooledObj then
// only switch those copies on and off and move them. Fill runs from Start or from an earlier
// spawn, guarded by filled_, and needs Awake to have set myTransform, because the copies are
// placed at and parented to it. Both public operations look their entry up through Entry, which
// logs a bad number and returns null. Failures are logged and answered with null, so callers must
// check the result.
CS_DEFINE_TYPE(MirrObjectPool, engine::Behaviour)
void MirrObjectPool::Reflect(engine::TypeBuilder<MirrObjectPool>& t) {
    t.Field("objRegistry", &MirrObjectPool::objRegistry);
}

// Compares each entry's position with the number its prefab name has in the content's table. A
// prefab numbered 3 there but listed at position 2 is refused. Names the table does not know pass,
// and so does the whole list when no content is bound.
bool MirrObjectPool::Validate(std::string& error) const {
    const engine::Content* content = engine::ContentLibrary::Bound();
    if (!content) return true;
    const engine::NameTables& names = content->names();
    for (size_t i = 0; i < objRegistry.size(); ++i) {
        const std::string prefab = objRegistry[i].PrefabName();
        // A name without a slash stays whole: rfind then gives npos, and npos + 1 wraps to 0.
        const std::string name = prefab.substr(prefab.rfind('/') + 1);  // "pool/PoolShell" -> "PoolShell"
        const std::optional<int> numbered = names.Pool(name);
        if (numbered && *numbered != static_cast<int>(i)) {
            error = "MirrObjectPool objRegistry entry " + std::to_string(i) + " holds \"" + name +
                    "\", which pools.json numbers " + std::to_string(*numbered) +
                    ": list the entries in the order of pools.json";
            return false;
        }
    }
    return true;
}

void MirrObjectPool::Awake() {
    instance = this;
    myTransform = transform();
}

void MirrObjectPool::Start() {
    if (!filled_) Fill();
}

void MirrObjectPool::Fill() {
    // Set before the content check, so a fill without content is not tried again; later spawns
    // find the entries empty and return null.
    filled_ = true;
    engine::Content* content = engine::ContentLibrary::Bound();
    if (!content) {
        Log::Error("MirrObjectPool on \"", gameObject()->Path(),
                   "\": no content is bound; the pool stays empty");
        return;
    }
    // The player woke before any start; the body is the capsule on the player's object.
    const PlayerBody* player = Current<PlayerBody>::Get();
    // Stays null without a player, and IgnorePlayerBody then does nothing.
    FPSWalkerCapsule = player ? player->Body()->GetComponent<engine::CapsuleCollider>() : nullptr;
    engine::Transform* home = myTransform.Get();
    for (size_t e = 0; e < objRegistry.size(); ++e) {
        MultiDimensionalPool& entry = objRegistry[e];
        entry.pooledObjs.clear();
        // The cast needs a poolSize of 0 or more, which the entry's codec enforces when reading
        // content.
        entry.pooledObjs.reserve(static_cast<size_t>(entry.poolSize));
        entry.nextActive = 0;
        // An unset template is a legal empty entry and is skipped without a log line; a path that
        // yields no prefab name is reported below.
        if (entry.template_.empty()) continue;
        const std::string prefab = entry.PrefabName();
        if (prefab.empty()) {
            Log::Error("MirrObjectPool: entry ", e, " has the template \"", entry.template_.path,
                       "\", which is not a prefab path \"prefabs/NAME.json\"; the entry stays empty");
            continue;
        }
        for (int i = 0; i < entry.poolSize; ++i) {
            engine::GameObject* copy = content->InstantiatePrefab(prefab);
            // Copies made before the failure stay usable. The ring is measured by pooledObjs, not
            // by poolSize, so a short entry still wraps correctly.
            if (!copy) break;  // the content logged why; one line per entry is enough
            copy->transform()->SetPositionAndRotation(home->position(), home->rotation());
            if (entry.ignorePlayerCollision) IgnorePlayerBody(copy);
            copy->SetActive(false);
            entry.pooledObjs.emplace_back(copy);
            copy->transform()->SetParent(home);
        }
    }
}

void MirrObjectPool::IgnorePlayerBody(engine::GameObject* copy) {
    engine::Collider* body = FPSWalkerCapsule.Get();
    // Without a simulation there is nothing to collide; the pairs are kept through deactivation.
    if (!body || !engine::PhysicsModule::Current()) return;
    std::vector<engine::Collider*> colliders;
    copy->GetComponentsInChildren(colliders, true);
    for (engine::Collider* collider : colliders) engine::Physics::IgnoreCollision(collider, body);
}

// The pointer leads into objRegistry, so it must not be kept across a change to that list.
// `operation` only names the caller in the log line.
MultiDimensionalPool* MirrObjectPool::Entry(int entry, const char* operation) {
    if (entry >= 0 && entry < static_cast<int>(objRegistry.size()))
        return &objRegistry[static_cast<size_t>(entry)];
    Log::Error("MirrObjectPool.", operation, ": there is no entry ", entry, " (the pool has ",
               objRegistry.size(), ")");
    return nullptr;
}

engine::GameObject* MirrObjectPool::SpawnPooledObj(int entry, const engine::Vector3& position,
                                                   const engine::Quaternion& rotation) {
    if (!filled_) Fill();
    MultiDimensionalPool* pool = Entry(entry, "SpawnPooledObj");
    if (!pool) return nullptr;
    const int count = static_cast<int>(pool->pooledObjs.size());
    if (count == 0) {
        if (!pool->reportedEmpty) {
            pool->reportedEmpty = true;
            Log::Error("MirrObjectPool: entry ", entry, " has no pooled objects (",
                       pool->template_.empty() ? std::string("no template is set")
                                               : "template \"" + pool->template_.path + "\" made none",
                       "); nothing is spawned from it");
        }
        return nullptr;
    }
    engine::GameObject* obj = pool->pooledObjs[static_cast<size_t>(pool->nextActive)].Get();
    // Three copies are handed out as 0, 1, 2, 0. The position moves on before the null check, so a
    // destroyed copy costs one spawn per round and does not block the ring.
    pool->nextActive = pool->nextActive + 1 < count ? pool->nextActive + 1 : 0;
    if (!obj) {
        Log::Error("MirrObjectPool: a copy of entry ", entry,
                   " was destroyed (pooled objects are recycled, "
                   "not destroyed); nothing is spawned");
        return nullptr;
    }
    obj->SetActive(true);
    obj->transform()->SetPositionAndRotation(position, rotation);
    return obj;
}

// Finds the object by comparing pointers along the entry's copies, so the cost grows with the
// entry's size. A null `obj` returns null without a log line, provided the entry exists.
engine::GameObject* MirrObjectPool::RecyclePooledObj(int entry, engine::GameObject* obj) {
    MultiDimensionalPool* pool = Entry(entry, "RecyclePooledObj");
    if (!pool || !obj) return nullptr;
    for (const engine::Ref<engine::GameObject>& copy : pool->pooledObjs) {
        if (copy.Get() != obj) continue;
        // The caller may have attached the copy to something else; this brings it back under the
        // pool.
        obj->transform()->SetParent(myTransform.Get());
        obj->SetActive(false);
        return obj;
    }
    Log::Error("MirrObjectPool.RecyclePooledObj: \"", obj->Path(), "\" is not a copy of entry ", entry,
               "; it is left as it is");
    return nullptr;
}

}  // namespace game
