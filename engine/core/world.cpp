// World: object lifetime, activation, the frame lists, deferred destruction and scene changes.
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {

namespace {
World* gWorld = nullptr;
constexpr int kPersistentSceneHandle = 1;

void RemoveSlot(std::vector<Behaviour*>& list, int32_t& slot, bool& holes) {
    if (slot < 0) return;
    list[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    holes = true;
}
}  // namespace

World::World() {
    assert(!gWorld && "only one World runs at a time");
    gWorld = this;
    persistentScene_ = {kPersistentSceneHandle, "DontDestroyOnLoad", -1, true};
    activeScene_ = {nextSceneHandle_++, "Untitled", -1, true};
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

World::~World() {
    // Quitting: every object gets its disable and destroy hooks, like a final scene unload.
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].inUse) FreeRecord(i);
    std::vector<GameObject*> roots = sceneRoots_;
    roots.insert(roots.end(), persistentRoots_.begin(), persistentRoots_.end());
    for (GameObject* r : roots) Destroy(r);
    FlushDestroyed();
    for (uint32_t i = 1; i < routines_.size(); ++i)
        if (routines_[i].inUse) FreeRecord(i);
    objects_.clear();
    gWorld = nullptr;
}

World& World::Current() {
    assert(gWorld && "no World is running");
    return *gWorld;
}
World* World::CurrentOrNull() { return gWorld; }

// ---------------------------------------------------------------------------------------------
// Objects

void World::Register(GameObject* object) {
    object->worldIndex_ = static_cast<int32_t>(objects_.size());
    objects_.emplace_back(object);
    auto* t = new Transform();
    t->owner_ = object;
    object->transform_ = t;
    object->components_.emplace_back(t);
}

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
    b->awoken_ = true;
    if (b->hookMask_ & kHookAwake) b->Awake();
    if (b->enabled_ && object->activeInHierarchy_ && !b->live_ && !b->destroying_) GoLive(b);
}

// ---------------------------------------------------------------------------------------------
// Activation

void World::AddToLists(Behaviour* b) {
    // Only started behaviours are listed, so the frame loops need no per-entry check.
    b->listed_ = true;
    const uint32_t m = b->hookMask_;
    if (m & kHookUpdate) {
        b->updateSlot_ = static_cast<int32_t>(updateList_.size());
        updateList_.push_back(b);
    }
    if (m & kHookLateUpdate) {
        b->lateSlot_ = static_cast<int32_t>(lateList_.size());
        lateList_.push_back(b);
    }
    if (m & kHookFixedUpdate) {
        b->fixedSlot_ = static_cast<int32_t>(fixedList_.size());
        fixedList_.push_back(b);
    }
}

void World::GoLive(Behaviour* b) {
    b->live_ = true;
    if (b->started_) {
        AddToLists(b);
    } else if (!b->startQueued_) {
        b->startQueued_ = true;
        startQueue_.push_back(b);
    }
    if (b->hookMask_ & kHookOnEnable) b->OnEnable();
}

void World::GoDormant(Behaviour* b) {
    b->live_ = false;
    if (b->listed_) {
        b->listed_ = false;
        RemoveSlot(updateList_, b->updateSlot_, listsHaveHoles_);
        RemoveSlot(lateList_, b->lateSlot_, listsHaveHoles_);
        RemoveSlot(fixedList_, b->fixedSlot_, listsHaveHoles_);
    }
    if (b->hookMask_ & kHookOnDisable) b->OnDisable();
}

World::ActivationScratch& World::EnterActivation() {
    if (activationDepth_ == activationScratch_.size()) activationScratch_.emplace_back();
    ActivationScratch& level = activationScratch_[activationDepth_++];
    level.objects.clear();
    level.behaviours.clear();
    return level;
}

void World::Activate(GameObject* root) {
    // Objects that become active: the root and every descendant whose own flag is on.
    ActivationScratch& scratch = EnterActivation();
    std::vector<GameObject*>& objs = scratch.objects;
    objs.push_back(root);
    for (size_t i = 0; i < objs.size(); ++i) {
        for (Transform* c : objs[i]->transform()->children()) {
            GameObject* go = c->gameObject();
            if (go->activeSelf_ && !go->activeInHierarchy_) objs.push_back(go);
        }
    }
    for (GameObject* o : objs) o->activeInHierarchy_ = true;
    std::vector<Behaviour*>& behaviours = scratch.behaviours;
    for (GameObject* o : objs) {
        behaviours.clear();
        for (const auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
        for (Behaviour* b : behaviours) {
            // A hook may have switched the object off again or destroyed it meanwhile.
            if (!o->activeInHierarchy_) break;
            if (b->destroying_) continue;
            if (!b->awoken_) {
                b->awoken_ = true;
                if (b->hookMask_ & kHookAwake) b->Awake();
            }
            if (b->enabled_ && !b->live_ && o->activeInHierarchy_ && !b->destroying_) GoLive(b);
        }
    }
    LeaveActivation();
}

void World::Deactivate(GameObject* root) {
    ActivationScratch& scratch = EnterActivation();
    std::vector<GameObject*>& objs = scratch.objects;
    objs.push_back(root);
    for (size_t i = 0; i < objs.size(); ++i) {
        for (Transform* c : objs[i]->transform()->children()) {
            GameObject* go = c->gameObject();
            if (go->activeInHierarchy_) objs.push_back(go);
        }
    }
    for (GameObject* o : objs) o->activeInHierarchy_ = false;
    std::vector<Behaviour*>& behaviours = scratch.behaviours;
    for (GameObject* o : objs) {
        behaviours.clear();
        for (const auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
        for (Behaviour* b : behaviours) {
            if (b->live_) GoDormant(b);
            StopRoutines(b, {});
        }
    }
    LeaveActivation();
}

void World::SetObjectActive(GameObject* object, bool value) {
    if (object->activeSelf_ == value) return;
    object->activeSelf_ = value;
    if (!object->attached_ || object->destroying_) return;
    Transform* parent = object->transform()->parent();
    const bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    if (value && parentActive) Activate(object);
    else if (!value && object->activeInHierarchy_) Deactivate(object);
}

void World::SetBehaviourEnabled(Behaviour* b, bool value) {
    if (b->enabled_ == value) return;
    b->enabled_ = value;
    GameObject* o = b->owner_;
    if (!o || !o->attached_ || !o->activeInHierarchy_ || b->destroying_) return;
    if (value && !b->live_) {
        if (!b->awoken_) {
            b->awoken_ = true;
            if (b->hookMask_ & kHookAwake) b->Awake();
        }
        GoLive(b);
    } else if (!value && b->live_) {
        GoDormant(b);
    }
}

void World::OnReparented(GameObject* object, bool wasRoot) {
    if (!object->attached_) return;
    Transform* parent = object->transform()->parent();
    if (wasRoot && parent) {
        auto& roots = object->persistent_ ? persistentRoots_ : sceneRoots_;
        roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
        object->persistent_ = false;
    } else if (!wasRoot && !parent) {
        object->scene_ = activeScene_.handle;
        sceneRoots_.push_back(object);
    }
    if (parent && !parent->gameObject()->attached_) {
        Log::Error("SetParent: \"", object->Path(), "\" was put under an object that is not in the world");
    }
    const bool shouldBeActive = object->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (shouldBeActive && !object->activeInHierarchy_) Activate(object);
    else if (!shouldBeActive && object->activeInHierarchy_) Deactivate(object);
}

// ---------------------------------------------------------------------------------------------
// Frame lists

void World::CompactLists() {
    if (!listsHaveHoles_ || iterating_ > 0) return;
    auto compact = [](std::vector<Behaviour*>& list, int32_t Behaviour::*slot) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (Behaviour* b = list[r]) {
                list[w] = b;
                b->*slot = static_cast<int32_t>(w);
                ++w;
            }
        }
        list.resize(w);
    };
    compact(updateList_, &Behaviour::updateSlot_);
    compact(lateList_, &Behaviour::lateSlot_);
    compact(fixedList_, &Behaviour::fixedSlot_);
    listsHaveHoles_ = false;
}

namespace {
// One frame pass over a hook's list. Entries added during the pass wait for the next frame, and
// entries removed during it are nulled, not erased, so the walk stays valid.
inline void RunList(std::vector<Behaviour*>& list, void (Behaviour::*hook)(), int& iterating) {
    ++iterating;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = list[i]) (b->*hook)();
    --iterating;
}
}  // namespace

void World::RunFixedUpdates() {
    CompactLists();
    RunList(fixedList_, &Behaviour::FixedUpdate, iterating_);
}

void World::RunStarts() {
    if (startQueue_.empty()) return;
    startScratch_.clear();
    std::swap(startScratch_, startQueue_);
    // Behaviours created by a Start are queued again and get theirs in the next frame.
    for (Behaviour* b : startScratch_) {
        b->startQueued_ = false;
        if (b->live_ && !b->started_) {
            b->started_ = true;
            if (b->hookMask_ & kHookStart) b->Start();
            if (b->live_ && !b->listed_) AddToLists(b);
        }
    }
}

void World::RunUpdates() {
    CompactLists();
    RunList(updateList_, &Behaviour::Update, iterating_);
}

void World::RunLateUpdates() {
    CompactLists();
    RunList(lateList_, &Behaviour::LateUpdate, iterating_);
}

void World::SendApplicationPause(bool paused) {
    std::vector<Component*> found;
    FindObjectsOfType(Behaviour::StaticType(), found, false);
    std::vector<Ref<Behaviour>> targets;
    for (Component* c : found) {
        auto* b = static_cast<Behaviour*>(c);
        if (b->live_ && (b->hookMask_ & kHookAppPause)) targets.emplace_back(b);
    }
    for (auto& t : targets)
        if (Behaviour* b = t.Get()) b->OnApplicationPause(paused);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::Destroy(GameObject* object) {
    if (!object || object->destroying_) return;
    std::vector<GameObject*> all;
    CollectSubtree(object, all);
    for (GameObject* o : all) {
        o->destroying_ = true;
        for (auto& c : o->components_) c->destroying_ = true;
    }
    destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its object \"",
                   component->gameObject()->Path(), "\" instead");
        return;
    }
    component->destroying_ = true;
    componentDestroyQueue_.emplace_back(component);
}

void World::RemoveFromStartQueue(Behaviour* b) {
    if (!b->startQueued_) return;
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), b), startQueue_.end());
    b->startQueued_ = false;
}

void World::TearDown(Behaviour* b) {
    if (b->live_) GoDormant(b);
    StopRoutines(b, {});
    if (b->awoken_ && (b->hookMask_ & kHookOnDestroy)) b->OnDestroy();
    StopRoutines(b, {});  // the destroy hook may have started one
    RemoveFromStartQueue(b);
}

void World::DestroyComponentNow(Component* component) {
    GameObject* o = component->owner_;
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        TearDown(b);
    }
    auto& comps = o->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == component) {
            comps.erase(it);
            break;
        }
    }
}

void World::DestroyNow(GameObject* object) {
    if (object->activeInHierarchy_) Deactivate(object);
    std::vector<GameObject*> all;
    CollectSubtree(object, all);
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get())) TearDown(b);
        }
    }
    // Unhook from the parent or the root lists, then free children before parents.
    if (Transform* p = object->transform()->parent()) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), object->transform()), ch.end());
        p->MarkDirty();
    } else {
        auto& roots = object->persistent_ ? persistentRoots_ : sceneRoots_;
        roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        const int32_t idx = o->worldIndex_;
        std::swap(objects_[static_cast<size_t>(idx)], objects_.back());
        objects_[static_cast<size_t>(idx)]->worldIndex_ = idx;
        objects_.pop_back();
    }
}

void World::FlushDestroyed() {
    // Destroy hooks may destroy more; keep going until the queues are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& r : objs)
            if (GameObject* o = r.Get()) DestroyNow(o);
    }
}

// ---------------------------------------------------------------------------------------------
// Lookups

static GameObject* FindInTree(GameObject* o, std::string_view name, bool includeInactive) {
    if (!includeInactive && !o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (Transform* c : o->transform()->children())
        if (GameObject* f = FindInTree(c->gameObject(), name, includeInactive)) return f;
    return nullptr;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out = persistentRoots_;
    out.insert(out.end(), sceneRoots_.begin(), sceneRoots_.end());
    return out;
}

GameObject* World::Find(std::string_view nameOrPath, bool includeInactive) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = FindByPath(nameOrPath, includeInactive);
        return (o && (includeInactive || o->activeInHierarchy())) ? o : nullptr;
    }
    for (const auto* roots : {&sceneRoots_, &persistentRoots_})
        for (GameObject* r : *roots)
            if (GameObject* f = FindInTree(r, nameOrPath, includeInactive)) return f;
    return nullptr;
}

GameObject* World::FindByPath(std::string_view path, bool includeInactive) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* roots : {&sceneRoots_, &persistentRoots_}) {
        for (GameObject* r : *roots) {
            if (r->name() != first) continue;
            if (!includeInactive && !r->activeInHierarchy()) continue;
            if (rest.empty()) return r;
            if (Transform* t = r->transform()->Find(rest)) {
                if (includeInactive || t->gameObject()->activeInHierarchy()) return t->gameObject();
            }
        }
    }
    return nullptr;
}

static Component* FindTypeInTree(GameObject* o, const TypeInfo& type, bool includeInactive) {
    if (!includeInactive && !o->activeInHierarchy()) return nullptr;
    if (!o->IsDestroying())
        for (const auto& c : o->components())
            if (c->Type().IsA(&type) && !c->IsDestroying()) return c.get();
    for (Transform* ch : o->transform()->children())
        if (Component* f = FindTypeInTree(ch->gameObject(), type, includeInactive)) return f;
    return nullptr;
}

Component* World::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
    for (const auto* roots : {&sceneRoots_, &persistentRoots_})
        for (GameObject* r : *roots)
            if (Component* f = FindTypeInTree(r, type, includeInactive)) return f;
    return nullptr;
}

static void CollectTypeInTree(GameObject* o, const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) {
    if (!includeInactive && !o->activeInHierarchy()) return;
    for (const auto& c : o->components())
        if (c->Type().IsA(&type)) out.push_back(c.get());
    for (Transform* ch : o->transform()->children()) CollectTypeInTree(ch->gameObject(), type, includeInactive, out);
}

void World::FindObjectsOfType(const TypeInfo& type, std::vector<Component*>& out, bool includeInactive) const {
    for (const auto* roots : {&sceneRoots_, &persistentRoots_})
        for (GameObject* r : *roots) CollectTypeInTree(r, type, includeInactive, out);
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

namespace {
struct InvokeLater {
    template <class I>
    bool operator()(const I& a, const I& b) const {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};
}  // namespace

void World::Invoke(Behaviour* target, std::string_view method, float delay, float repeatRate) {
    const MethodInfo* m = target->Type().FindMethod(method);
    if (!m) {
        Log::Error("Invoke: ", target->Type().name, " on \"", target->gameObject()->Path(), "\" has no method \"",
                   method, "\"; register it in ", target->Type().name, "::Reflect");
        return;
    }
    if (m->argKind != ArgKind::None) {
        Log::Error("Invoke: ", target->Type().name, ".", method, " takes an argument; delayed calls take none");
        return;
    }
    if (repeatRate < 0.0f) repeatRate = 0.0f;
    invokeHeap_.push_back({clock_.time + std::max(0.0f, delay), invokeSequence_++, Ref<Behaviour>(target), m,
                           repeatRate, false});
    std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeLater{});
}

void World::CancelInvoke(const Behaviour* target, std::string_view method) {
    for (auto& inv : invokeHeap_) {
        if (inv.target.Get() == target && (method.empty() || inv.method->name == method)) inv.cancelled = true;
    }
}

bool World::IsInvoking(const Behaviour* target, std::string_view method) const {
    for (const auto& inv : invokeHeap_) {
        if (!inv.cancelled && inv.target.Get() == target && (method.empty() || inv.method->name == method)) return true;
    }
    return false;
}

size_t World::PendingInvokeCount() const {
    size_t n = 0;
    for (const auto& inv : invokeHeap_)
        if (!inv.cancelled && inv.target) ++n;
    return n;
}

void World::RunDueInvokes() {
    // Calls scheduled while this runs wait for the next frame, even with no delay.
    const uint64_t before = invokeSequence_;
    while (!invokeHeap_.empty()) {
        Invocation& top = invokeHeap_.front();
        if (top.due > clock_.time || top.sequence >= before) break;
        std::pop_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeLater{});
        Invocation inv = invokeHeap_.back();
        invokeHeap_.pop_back();
        if (inv.cancelled) continue;
        Behaviour* target = inv.target.Get();
        if (!target) continue;
        if (inv.repeatRate > 0.0f) {
            invokeHeap_.push_back({inv.due + inv.repeatRate, invokeSequence_++, inv.target, inv.method,
                                   inv.repeatRate, false});
            std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeLater{});
        }
        inv.method->invoke(target, {}, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineId World::StartRoutine(Behaviour* owner, std::string_view name, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner->gameObject()->activeInHierarchy() || owner->destroying_) {
        Log::Error("Routine \"", name, "\" could not start: its object \"", owner->gameObject()->Path(),
                   "\" is inactive");
        return {};
    }
    uint32_t index;
    if (!routineFree_.empty()) {
        index = routineFree_.back();
        routineFree_.pop_back();
    } else {
        index = static_cast<uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    RoutineRecord& rec = routines_[index];
    rec.inUse = true;
    rec.top = routine.Release();
    rec.top.promise().record = &rec;
    rec.leaf = rec.top;
    rec.owner = owner;
    rec.name.assign(name);
    rec.wait = WaitKind::None;
    rec.stopRequested = false;
    rec.activePos = static_cast<int32_t>(activeRoutines_.size());
    activeRoutines_.push_back(index);
    const RoutineId id{index, rec.generation};
    ResumeRecord(index);
    return id;
}

void World::ResumeRecord(uint32_t index) {
    RoutineRecord& rec = routines_[index];
    rec.running = true;
    rec.wait = WaitKind::None;
    rec.leaf.resume();
    rec.running = false;
    if (rec.top.done() || rec.stopRequested) FreeRecord(index);
}

void World::FreeRecord(uint32_t index) {
    RoutineRecord& rec = routines_[index];
    if (!rec.inUse) return;
    rec.inUse = false;
    ++rec.generation;
    auto top = rec.top;
    rec.top = {};
    rec.leaf = {};
    rec.owner = nullptr;
    rec.name.clear();
    // Swap-remove from the active list.
    const int32_t pos = rec.activePos;
    const uint32_t last = activeRoutines_.back();
    activeRoutines_[static_cast<size_t>(pos)] = last;
    routines_[last].activePos = pos;
    activeRoutines_.pop_back();
    rec.activePos = -1;
    routineFree_.push_back(index);
    if (top) top.destroy();  // destroys awaited child routines with it
}

void World::StopRecord(uint32_t index) {
    RoutineRecord& rec = routines_[index];
    if (!rec.inUse) return;
    if (rec.running) rec.stopRequested = true;  // freed when it next suspends
    else FreeRecord(index);
}

RoutineRecord* World::RecordOf(RoutineId id) {
    if (id.index == 0 || id.index >= routines_.size()) return nullptr;
    RoutineRecord& rec = routines_[id.index];
    return rec.inUse && rec.generation == id.generation ? &rec : nullptr;
}

void World::StopRoutine(RoutineId id) {
    if (RecordOf(id)) StopRecord(id.index);
}

void World::StopRoutines(const Behaviour* owner, std::string_view name) {
    for (size_t i = activeRoutines_.size(); i-- > 0;) {
        if (i >= activeRoutines_.size()) continue;
        const uint32_t index = activeRoutines_[i];
        RoutineRecord& rec = routines_[index];
        if (rec.owner.Get() == owner && (name.empty() || rec.name == name)) StopRecord(index);
    }
}

bool World::IsRoutineRunning(const Behaviour* owner, std::string_view name) const {
    for (uint32_t index : activeRoutines_) {
        const RoutineRecord& rec = routines_[index];
        if (!rec.stopRequested && rec.owner.Get() == owner && (name.empty() || rec.name == name)) return true;
    }
    return false;
}

size_t World::RunningRoutineCount() const { return activeRoutines_.size(); }

void World::ResumeRoutines(WaitKind kind) {
    routineScratch_.clear();
    for (uint32_t index : activeRoutines_) routineScratch_.emplace_back(index, routines_[index].generation);
    for (const auto& [index, generation] : routineScratch_) {
        RoutineRecord& rec = routines_[index];
        if (!rec.inUse || rec.generation != generation || rec.running) continue;
        if (!rec.owner) {
            StopRecord(index);
            continue;
        }
        bool due = false;
        if (kind == WaitKind::EndOfFrame) {
            due = rec.wait == WaitKind::EndOfFrame && clock_.frameCount >= rec.wakeFrame;
        } else {
            switch (rec.wait) {
                case WaitKind::GameSeconds: due = clock_.time >= rec.wakeTime; break;
                case WaitKind::RealSeconds: due = clock_.unscaledTime >= rec.wakeTime; break;
                case WaitKind::NextFrame: due = clock_.frameCount >= rec.wakeFrame; break;
                default: break;
            }
        }
        if (due) ResumeRecord(index);
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

int World::AddSceneLoadedHandler(SceneLoadedHandler handler) {
    sceneLoadedHandlers_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void World::RemoveSceneLoadedHandler(int id) {
    std::erase_if(sceneLoadedHandlers_, [id](const auto& h) { return h.first == id; });
}

bool World::LoadScene(std::string_view name) {
    if (!sceneSource_) {
        Log::Error("LoadScene(\"", name, "\"): no scene source is set");
        return false;
    }
    if (sceneSource_->BuildIndexOf(name) < 0) {
        Log::Error("LoadScene: scene \"", name, "\" is not in the build list");
        return false;
    }
    request_.pending = true;
    request_.name.assign(name);
    return true;
}

bool World::LoadScene(int buildIndex) {
    if (!sceneSource_) {
        Log::Error("LoadScene(", buildIndex, "): no scene source is set");
        return false;
    }
    const std::string name = sceneSource_->SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Error("LoadScene: build index ", buildIndex, " is outside the build list (", sceneSource_->SceneCount(),
                   " scenes)");
        return false;
    }
    return LoadScene(name);
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName.assign(name);
    if (!sceneSource_ || sceneSource_->BuildIndexOf(name) < 0) {
        Log::Error("LoadSceneAsync: scene \"", name, "\" is not in the build list");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    if (asyncOp_) {
        Log::Warning("LoadSceneAsync(\"", name, "\") replaces the load of \"", asyncOp_->sceneName, "\"");
        asyncOp_->failed = true;
        asyncOp_->isDone = true;
    }
    asyncOp_ = op;
    asyncPending_ = sceneSource_->Begin(name);
    return op;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
    const std::string name = sceneSource_ ? sceneSource_->SceneNameAt(buildIndex) : std::string();
    if (name.empty()) {
        Log::Error("LoadSceneAsync: build index ", buildIndex, " is outside the build list");
        auto op = std::make_shared<AsyncOperation>();
        op->failed = true;
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(name);
}

void World::UnloadNonPersistent() {
    std::vector<GameObject*> roots = sceneRoots_;
    for (GameObject* r : roots) Destroy(r);
    FlushDestroyed();
}

bool World::FinishLoad(PendingScene& pending, const std::string& name) {
    if (pending.Failed()) {
        Log::Error("Scene \"", name, "\" could not be loaded: ", pending.Error());
        return false;
    }
    std::vector<GameObject*> roots = pending.TakeRoots();
    UnloadNonPersistent();
    activeScene_ = {nextSceneHandle_++, name, sceneSource_ ? sceneSource_->BuildIndexOf(name) : -1, true};
    AttachRoots(roots, activeScene_.handle);
    Log::Info("Scene \"", name, "\" loaded");
    const Scene loaded = activeScene_;
    auto handlers = sceneLoadedHandlers_;
    for (auto& [id, h] : handlers) h(loaded);
    return true;
}

bool World::LoadPreparedScene(std::unique_ptr<PendingScene> pending, const std::string& name) {
    while (!pending->Ready() && !pending->Failed()) pending->Advance(1 << 30);
    return FinishLoad(*pending, name);
}

bool World::LoadSceneNow(std::string_view name) {
    if (!sceneSource_ || sceneSource_->BuildIndexOf(name) < 0) {
        Log::Error("LoadScene: scene \"", name, "\" is not in the build list");
        return false;
    }
    auto pending = sceneSource_->Begin(name);
    while (!pending->Ready() && !pending->Failed()) pending->Advance(1 << 30);
    return FinishLoad(*pending, std::string(name));
}

void World::ProcessSceneRequests() {
    if (request_.pending) {
        request_.pending = false;
        if (asyncOp_) {
            Log::Warning("LoadScene(\"", request_.name, "\") cancels the load of \"", asyncOp_->sceneName, "\"");
            asyncOp_->failed = true;
            asyncOp_->isDone = true;
            asyncOp_.reset();
            asyncPending_.reset();
        }
        const std::string name = request_.name;
        LoadSceneNow(name);
        return;
    }
    if (asyncOp_ && asyncPending_) {
        const float p = asyncPending_->Advance(asyncWorkPerFrame_);
        // The last tenth is the switch itself.
        asyncOp_->progress = std::max(asyncOp_->progress, 0.9f * p);
        if (asyncPending_->Ready() || asyncPending_->Failed()) {
            auto op = std::move(asyncOp_);
            auto pending = std::move(asyncPending_);
            const bool ok = FinishLoad(*pending, op->sceneName);
            op->failed = !ok;
            op->progress = ok ? 1.0f : op->progress;
            op->isDone = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Free functions the game calls

namespace SceneManager {
bool LoadScene(std::string_view name) { return World::Current().LoadScene(name); }
bool LoadScene(int buildIndex) { return World::Current().LoadScene(buildIndex); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) { return World::Current().LoadSceneAsync(name); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
    return World::Current().LoadSceneAsync(buildIndex);
}
const Scene& GetActiveScene() { return World::Current().ActiveScene(); }
}  // namespace SceneManager

void DontDestroyOnLoad(GameObject* object) { World::Current().MarkPersistent(object); }
void Destroy(GameObject* object) { World::Current().Destroy(object); }
void Destroy(Component* component) { World::Current().Destroy(component); }

}  // namespace engine
