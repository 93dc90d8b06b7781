// World: activation and deactivation of objects and behaviours, and the enable and disable hooks.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {
// Moves behaviours between dormant and live as objects are switched, behaviours enabled or trees
// reparented. SetObjectActive and OnReparented work out whether an object should be active and
// call Activate or Deactivate, which walk the subtree and hand each behaviour to GoLive or
// GoDormant. A live behaviour waits in startQueue_ until started and sits in the frame lists
// afterwards. Leaving a list only blanks the slot and sets listsHaveHoles_, so the other
// behaviours' slot numbers stay right. State is updated before each hook, because hooks may call
// back into these methods.
void RemoveSlot(std::vector<Behaviour*>& list, int32_t& slot, bool& holes) {
    if (slot < 0) return;
    list[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    holes = true;
}
}  // namespace

void World::AddToLists(Behaviour* b) {
    // Only started behaviours are listed, so the frame loops need no per-entry check.
    b->listed_ = true;
    const uint32_t m = b->hookMask_;
    if (m & kHookUpdate) {
        // The slot is the index the entry is about to get: with 7 entries listed, this one becomes
        // slot 7. RemoveSlot later clears it without searching.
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
        // Started earlier and now live again: it goes straight back to the lists, and Start is not
        // queued a second time.
        AddToLists(b);
    } else if (!b->startQueued_) {
        // GoDormant leaves a waiting entry in startQueue_, so this flag keeps a behaviour that is
        // disabled and enabled again before its Start from being queued twice.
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
    // One level per nested call: a hook that activates another object gets level 1 while the outer
    // loop still reads level 0. Growing a deque at its end leaves references to existing levels
    // valid, and the reused vectors keep their capacity.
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
            // A child whose own flag is off is skipped with all that lies under it. With A over B
            // (on) and C (off), and D under C, only A and B are collected.
            if (go->activeSelf_ && !go->activeInHierarchy_) objs.push_back(go);
        }
    }
    // All flags change before the first hook, so an Awake sees the whole subtree as active.
    for (GameObject* o : objs) o->activeInHierarchy_ = true;
    std::vector<Behaviour*>& behaviours = scratch.behaviours;
    for (GameObject* o : objs) {
        behaviours.clear();
        // Iterates a copy, since a hook may add components and reallocate components_.
        for (const auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
        for (Behaviour* b : behaviours) {
            // A hook may have switched the object off again or destroyed it meanwhile.
            if (!o->activeInHierarchy_) break;
            if (b->destroying_) continue;
            // Awake runs once in a behaviour's life, even if it is disabled; later activations
            // only call GoLive.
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
            // Comes after GoDormant so that routines started by OnDisable are stopped too.
            // Disabling just the behaviour, through SetBehaviourEnabled, does not stop its
            // routines.
            StopRoutines(b, {});
        }
    }
    LeaveActivation();
}

void World::SetObjectActive(GameObject* object, bool value) {
    if (object->activeSelf_ == value) return;
    object->activeSelf_ = value;
    // For a detached object only the flag is recorded; attaching its tree reads it later.
    if (!object->attached_ || object->destroying_) return;
    Transform* parent = object->transform()->parent();
    const bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    // Under an inactive parent nothing happens yet: the parent's own activation picks this object
    // up through activeSelf_.
    if (value && parentActive)
        Activate(object);
    else if (!value && object->activeInHierarchy_)
        Deactivate(object);
}

void World::SetBehaviourEnabled(Behaviour* b, bool value) {
    if (b->enabled_ == value) return;
    b->enabled_ = value;
    GameObject* o = b->owner_;
    if (!o || !o->attached_ || !o->activeInHierarchy_ || b->destroying_) return;
    if (value && !b->live_) {
        // Reached when a hook enables a behaviour that a running Activate has not come to yet;
        // that loop then finds it awoken and live and skips both steps.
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
        // Persistence belongs to roots, so an object that becomes a child gives up its own flag.
        object->persistent_ = false;
    } else if (!wasRoot && !parent) {
        object->scene_ = activeScene_.handle;
        sceneRoots_.push_back(object);
    }
    if (parent && !parent->gameObject()->attached_) {
        Log::Error("SetParent: \"", object->Path(), "\" was put under an object that is not in the world");
    }
    // An active object moved under an inactive parent gets false here and is deactivated, though
    // its activeSelf_ stays on.
    const bool shouldBeActive = object->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (shouldBeActive && !object->activeInHierarchy_)
        Activate(object);
    else if (!shouldBeActive && object->activeInHierarchy_)
        Deactivate(object);
}

}  // namespace engine
