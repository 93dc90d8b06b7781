// World: routines, started on a behaviour, resumed on time, the next frame or the frame's end.
#include "engine/core/world.h"

#include "engine/core/log.h"

namespace engine {

// Runs coroutines from a table of reusable records. StartRoutine takes a record and runs the
// routine at once up to its first wait, ResumeRoutines later resumes those whose wait is over, and
// FreeRecord puts the record on the free list. Ids pair an index with a generation, so a reused
// record is not mistaken for the routine that held it before. activeRoutines_ lists the records in
// use, and each record stores its position there.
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
    // The promise keeps this address, so the record must not move while the routine lives.
    rec.top.promise().record = &rec;
    rec.leaf = rec.top;
    rec.owner = owner;
    rec.name.assign(name);
    rec.wait = WaitKind::None;
    rec.stopRequested = false;
    rec.activePos = static_cast<int32_t>(activeRoutines_.size());
    activeRoutines_.push_back(index);
    // Taken before the first resume: a routine that finishes at once is freed there, which raises
    // the generation, so the returned id is already stale.
    const RoutineId id{index, rec.generation};
    ResumeRecord(index);
    return id;
}

void World::ResumeRecord(uint32_t index) {
    RoutineRecord& rec = routines_[index];
    rec.running = true;
    rec.wait = WaitKind::None;
    // Execution continues at leaf, but the routine counts as finished only when top is done.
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
    // With active [4, 7, 9], freeing 4 moves 9 to position 0 and leaves [9, 7]. The freed record
    // may itself be last, so its activePos becomes -1 only afterwards.
    const uint32_t last = activeRoutines_.back();
    activeRoutines_[static_cast<size_t>(pos)] = last;
    routines_[last].activePos = pos;
    activeRoutines_.pop_back();
    rec.activePos = -1;
    routineFree_.push_back(index);
    // Done last, because destructors in the coroutine may call back into World, and by now the
    // record is fully released.
    if (top) top.destroy();  // destroys awaited child routines with it
}

// A coroutine must not be destroyed while it executes, so a running one is only flagged and
// ResumeRecord frees it once control returns.
void World::StopRecord(uint32_t index) {
    RoutineRecord& rec = routines_[index];
    if (!rec.inUse) return;
    if (rec.running)
        rec.stopRequested = true;  // freed when it next suspends
    else
        FreeRecord(index);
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
    // Backwards, since the swap-remove fills a hole with an entry already visited.
    for (size_t i = activeRoutines_.size(); i-- > 0;) {
        // Destroying one routine may stop others, shortening the list by more than one.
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

size_t World::RunningRoutineCount() const {
    return activeRoutines_.size();
}

void World::ResumeRoutines(WaitKind kind) {
    routineScratch_.clear();
    // A snapshot, so routines started during the pass wait for a later one, and records freed or
    // reused meanwhile are skipped.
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
                case WaitKind::GameSeconds:
                    due = clock_.time >= rec.wakeTime;
                    break;
                case WaitKind::RealSeconds:
                    due = clock_.unscaledTime >= rec.wakeTime;
                    break;
                case WaitKind::NextFrame:
                    due = clock_.frameCount >= rec.wakeFrame;
                    break;
                default:
                    break;
            }
        }
        if (due) ResumeRecord(index);
    }
}

}  // namespace engine
