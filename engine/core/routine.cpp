// Routine plumbing: the waits record what they wait for on the routine's record, the final awaiter
// hands control back to an awaiting parent, and frames come from size-classed free lists.
#include "engine/core/routine.h"

#include <cassert>

#include "engine/core/detail/block_pool.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

namespace {
// Frames up to 2 KiB are pooled, in 64-byte steps; routines are fewer than objects, so slabs are smaller.
constinit BlockPool<64, 32, 16 * 1024> gFramePool;
}  // namespace

void* AllocateRoutineFrame(std::size_t size) { return gFramePool.Allocate(size); }
void FreeRoutineFrame(void* p, std::size_t size) { gFramePool.Free(p, size); }

}  // namespace detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.record) p.record->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.continuation = parent;
    child.record = parent.promise().record;
    if (child.record) child.record->leaf = handle_;
    return handle_;
}

static RoutineRecord& RecordFor(Routine::Handle h) {
    RoutineRecord* rec = h.promise().record;
    assert(rec && "a routine must be started with StartRoutine before it waits");
    rec->leaf = h;
    return *rec;
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineRecord& rec = RecordFor(h);
    rec.wait = WaitKind::GameSeconds;
    rec.wakeTime = World::Current().clock().time + static_cast<double>(seconds);
}

void RealSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineRecord& rec = RecordFor(h);
    rec.wait = WaitKind::RealSeconds;
    rec.wakeTime = World::Current().clock().unscaledTime + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineRecord& rec = RecordFor(h);
    rec.wait = WaitKind::NextFrame;
    rec.wakeFrame = World::Current().clock().frameCount + 1;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineRecord& rec = RecordFor(h);
    rec.wait = WaitKind::EndOfFrame;
    rec.wakeFrame = World::Current().clock().frameCount;
}

}  // namespace engine
