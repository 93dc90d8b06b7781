// World: deferred destruction at the end of the frame.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

// Destroys in two steps: the Destroy calls mark and queue, and FlushDestroyed later runs the hooks
// and frees the memory. Marking covers the whole subtree with its components, but only the top
// object is queued, because DestroyNow collects the descendants again. The destroying_ flag makes
// repeated calls harmless and keeps activation from waking what is about to go. Until the flush,
// pointers to a marked object stay usable.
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

// Order matters: OnDisable comes before OnDestroy, and OnDestroy runs only if Awake did. The start
// queue holds raw pointers, so the entry is removed last, after the hooks, and before the caller
// frees the behaviour.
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
    // Searched only after TearDown, since a hook may have added components and moved the entries.
    // Erasing the entry frees the component.
    auto& comps = o->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == component) {
            comps.erase(it);
            break;
        }
    }
}

void World::DestroyNow(GameObject* object) {
    // Gives the whole subtree its disable hooks before any object in it gets a destroy hook.
    if (object->activeInHierarchy_) Deactivate(object);
    // Collected after Deactivate, because a disable hook may have changed the tree.
    std::vector<GameObject*> all;
    CollectSubtree(object, all);
    for (GameObject* o : all) {
        // Goes by index and rereads the size, so a component added by a destroy hook does not
        // break the loop and is torn down as well.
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
        // Fills the gap with the last object and corrects that object's worldIndex_, as
        // DiscardDetached does.
        std::swap(objects_[static_cast<size_t>(idx)], objects_.back());
        objects_[static_cast<size_t>(idx)]->worldIndex_ = idx;
        objects_.pop_back();
    }
}

void World::FlushDestroyed() {
    // Destroy hooks may destroy more; keep going until the queues are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> comps;
        // Swapping into a local list lets hooks queue more without disturbing this loop; the new
        // entries wait for the next pass. Components go before objects, and a Ref that yields null
        // is skipped.
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& r : objs)
            if (GameObject* o = r.Get()) DestroyNow(o);
    }
}

}  // namespace engine
