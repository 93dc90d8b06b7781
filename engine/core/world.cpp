// World: object lifetime and creation, the persistent set, and the free functions the game calls.
// Activation is in world_activation.cpp, the frame lists in world_frame.cpp, destruction in
// world_destruction.cpp, lookups in world_lookups.cpp, delayed calls in world_invoke.cpp, routines
// in world_routines.cpp and scene changes in world_scenes.cpp.
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

namespace {
// Creates objects, brings trees built detached into the world, keeps chosen roots across scene
// loads and tears everything down at the end. Register gives a new object its place in objects_
// and its Transform; the object then stays detached or joins a tree whose root sits in sceneRoots_
// or persistentRoots_. Attaching marks a whole tree as attached before Activate runs hooks, so a
// hook meets a complete tree. The free functions at the end forward to the one running World,
// found through Services().
constexpr int kPersistentSceneHandle = 1;
}  // namespace

World::World() {
    assert(!Services().world && "only one World runs at a time");
    Services().world = this;
    persistentScene_ = {kPersistentSceneHandle, "DontDestroyOnLoad", -1, true};
    // nextSceneHandle_ starts at 2, so this scene gets 2 and cannot be mistaken for the persistent
    // scene, whose handle is 1.
    activeScene_ = {nextSceneHandle_++, "Untitled", -1, true};
    // Slot 0 is never used, which is why the loops over records start at 1.
    routines_.resize(1);
    updateList_.reserve(1024);
    lateList_.reserve(256);
    fixedList_.reserve(256);
    startQueue_.reserve(256);
    startScratch_.reserve(256);
    invokeHeap_.reserve(256);
    activeRoutines_.reserve(256);
    routineScratch_.reserve(256);
    destroyQueue_.reserve(64);
}

// Services().world is cleared last because the hooks run by FlushDestroyed may still call
// World::Current().
World::~World() {
    // Quitting: every object gets its disable and destroy hooks, like a final scene unload.
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].inUse) FreeRecord(i);
    std::vector<GameObject*> roots = sceneRoots_;
    roots.insert(roots.end(), persistentRoots_.begin(), persistentRoots_.end());
    for (GameObject* r : roots) Destroy(r);
    FlushDestroyed();
    // A disable or destroy hook may have started a routine during the flush, so the records are
    // swept a second time.
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].inUse) FreeRecord(i);
    objects_.clear();
    if (Services().world == this) Services().world = nullptr;
}

World& World::Current() {
    assert(Services().world && "no World is running");
    return *Services().world;
}
World* World::CurrentOrNull() {
    return Services().world;
}

// Keeps the rule that worldIndex_ is the object's position in objects_: with 5 objects present,
// the new one gets 5. Removal uses it to find the slot without a search. objects_ owns the object,
// and the object's component list owns the Transform, which is its first entry.
void World::Register(GameObject* object) {
    object->worldIndex_ = static_cast<int32_t>(objects_.size());
    objects_.emplace_back(object);
    auto* t = new Transform();
    t->owner_ = object;
    object->transform_ = t;
    object->components_.emplace_back(t);
}

// Sets activeInHierarchy_ directly instead of calling Activate: the object has only a Transform,
// so no hook is due. Behaviours added later are woken by OnComponentAdded.
GameObject* World::CreateObject(std::string name) {
    auto* go = new GameObject(std::move(name));
    Register(go);
    go->attached_ = true;
    go->scene_ = activeScene_.handle;
    go->activeInHierarchy_ = true;
    sceneRoots_.push_back(go);
    return go;
}

GameObject* World::CreateDetached(std::string name) {
    auto* go = new GameObject(std::move(name));
    Register(go);
    return go;
}

void World::CollectSubtree(GameObject* root, std::vector<GameObject*>& out) const {
    out.push_back(root);
    // `out` doubles as the queue of a breadth-first walk. Starting at the entry just pushed leaves
    // trees collected earlier alone, so AttachRoots can gather several in one list. Parents come
    // before their children, which lets callers free in reverse order.
    for (size_t i = out.size() - 1; i < out.size(); ++i) {
        for (Transform* c : out[i]->transform()->children()) out.push_back(c->gameObject());
    }
}

void World::AttachRoots(const std::vector<GameObject*>& roots, int sceneHandle) {
    std::vector<GameObject*> all;
    for (GameObject* r : roots) {
        assert(!r->attached_ && !r->transform()->parent());
        CollectSubtree(r, all);
        r->scene_ = sceneHandle;
        if (sceneHandle == kPersistentSceneHandle) {
            r->persistent_ = true;
            persistentRoots_.push_back(r);
        } else {
            sceneRoots_.push_back(r);
        }
    }
    for (GameObject* o : all) o->attached_ = true;
    // Runs only after every tree is attached and listed, since an Awake in one root may reach into
    // another. It may also destroy a later root, hence the destroying_ test.
    for (GameObject* r : roots)
        if (r->activeSelf_ && !r->destroying_) Activate(r);
}

void World::AttachUnder(GameObject* root, Transform* parent) {
    if (!parent || !parent->gameObject()->attached_) {
        AttachRoots({root}, activeScene_.handle);
        return;
    }
    assert(!root->attached_);
    root->transform()->SetParent(parent, false);  // detached: no activation yet
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    for (GameObject* o : all) o->attached_ = true;
    if (root->activeSelf_ && parent->gameObject()->activeInHierarchy_ && !root->destroying_) Activate(root);
}

void World::DiscardDetached(GameObject* root) {
    assert(!root->attached_);
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    // Children first, so no transform outlives the parent list it sits in.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        if (Transform* p = o->transform()->parent()) {
            auto& ch = p->children_;
            ch.erase(std::remove(ch.begin(), ch.end(), o->transform()), ch.end());
        }
        const int32_t idx = o->worldIndex_;
        // Removal without shifting: the last object moves into the freed slot and takes over its
        // index. With 10 objects and idx 3, the object at 9 moves to 3 and the vector shrinks to
        // 9.
        std::swap(objects_[static_cast<size_t>(idx)], objects_.back());
        objects_[static_cast<size_t>(idx)]->worldIndex_ = idx;
        objects_.pop_back();
    }
}

void World::MarkPersistent(GameObject* object) {
    GameObject* root = object->transform()->root()->gameObject();
    if (root != object) {
        Log::Warning("DontDestroyOnLoad applies to root objects; \"", object->Path(), "\" keeps its root \"",
                     root->name(), "\" alive instead");
    }
    if (root->persistent_) return;
    root->persistent_ = true;
    // A detached root is in neither root list, so only its flag and scene handle change.
    if (root->attached_) {
        sceneRoots_.erase(std::remove(sceneRoots_.begin(), sceneRoots_.end(), root), sceneRoots_.end());
        persistentRoots_.push_back(root);
    }
    root->scene_ = kPersistentSceneHandle;
}

void World::OnComponentAdded(GameObject* object, Component* component) {
    auto* b = dynamic_cast<Behaviour*>(component);
    if (!b) return;
    b->hookMask_ = b->Type().hookMask;
    if (!object->attached_ || !object->activeInHierarchy_) return;
    // Set before the hook, so that an activation triggered from inside Awake does not call Awake
    // again.
    b->awoken_ = true;
    if (b->hookMask_ & kHookAwake) b->Awake();
    // Everything is tested again because Awake may have disabled the behaviour, switched the
    // object off, destroyed either, or already made the behaviour live.
    if (b->enabled_ && object->activeInHierarchy_ && !b->live_ && !b->destroying_) GoLive(b);
}

namespace SceneManager {
bool LoadScene(std::string_view name) {
    return World::Current().LoadScene(name);
}
bool LoadScene(int buildIndex) {
    return World::Current().LoadScene(buildIndex);
}
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
    return World::Current().LoadSceneAsync(name);
}
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
    return World::Current().LoadSceneAsync(buildIndex);
}
const Scene& GetActiveScene() {
    return World::Current().ActiveScene();
}
}  // namespace SceneManager

void DontDestroyOnLoad(GameObject* object) {
    World::Current().MarkPersistent(object);
}
void Destroy(GameObject* object) {
    World::Current().Destroy(object);
}
void Destroy(Component* component) {
    World::Current().Destroy(component);
}

}  // namespace engine
