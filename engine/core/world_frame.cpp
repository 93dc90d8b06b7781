// World: the frame lists of behaviours with update, late update and fixed update hooks.
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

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

void World::Hold(GameObject* keepRunning) {
    held_ = true;
    keepRunning_ = keepRunning;
}

void World::EndHold() {
    held_ = false;
    keepRunning_ = nullptr;
}

void World::RunHeldUpdates() {
    const GameObject* root = keepRunning_.Get();
    if (!root) return;
    CompactLists();
    ++iterating_;
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = updateList_[i];
        if (!b) continue;
        for (const Transform* t = b->transform(); t; t = t->parent()) {
            if (t->gameObject() == root) {
                b->Update();
                break;
            }
        }
    }
    --iterating_;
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

}  // namespace engine
