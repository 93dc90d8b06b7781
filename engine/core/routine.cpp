// Routine plumbing: the waits record what they wait for on the routine's record, the final awaiter
// hands control back to an awaiting parent, and frames come from size-classed free lists.
#include "engine/core/routine.h"

#include <array>
#include <cassert>
#include <new>

#include "engine/core/world.h"

namespace engine {

namespace detail {

namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
struct FreeBlock {
    FreeBlock* next;
};
std::array<FreeBlock*, kClasses> gFreeLists{};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer sees every frame's lifetime
#else
constexpr bool kPooled = true;
#endif

void* AllocateRoutineFrame(std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (!kPooled || cls == 0 || cls > kClasses) return ::operator new(size);
    if (FreeBlock* b = gFreeLists[cls - 1]) {
        gFreeLists[cls - 1] = b->next;
        return b;
    }
    return ::operator new(cls * kGranule);
}

void FreeRoutineFrame(void* p, std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (!kPooled || cls == 0 || cls > kClasses) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = gFreeLists[cls - 1];
    gFreeLists[cls - 1] = b;
}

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
