// World: methods called by name after a delay, on game time.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {
// Keeps delayed calls in a heap whose front is the call due first, as ordered by this comparison.
// Invoke resolves the method and pushes an entry; RunDueInvokes pops the entries whose time has
// come on the game clock and calls them. Cancelling only flags an entry, so the heap order is not
// disturbed, and a flagged entry is dropped when it is popped.
struct InvokeLater {
    template <class I>
    bool operator()(const I& a, const I& b) const {
        // The standard heap puts the largest on top, so the test is reversed: due 1.5 comes out
        // before 2.0, and at equal times sequence 7 before 8.
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};
}  // namespace

void World::Invoke(Behaviour* target, std::string_view method, float delay, float repeatRate) {
    const MethodInfo* m = target->Type().FindMethod(method);
    if (!m) {
        Log::Error("Invoke: ", target->Type().name, " on \"", target->gameObject()->Path(),
                   "\" has no method \"", method, "\"; register it in ", target->Type().name, "::Reflect");
        return;
    }
    if (m->argKind != ArgKind::None) {
        Log::Error("Invoke: ", target->Type().name, ".", method,
                   " takes an argument; delayed calls take none");
        return;
    }
    if (repeatRate < 0.0f) repeatRate = 0.0f;
    invokeHeap_.push_back({clock_.time + std::max(0.0f, delay), invokeSequence_++, Ref<Behaviour>(target), m,
                           repeatRate, false});
    std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeLater{});
}

void World::CancelInvoke(const Behaviour* target, std::string_view method) {
    for (auto& inv : invokeHeap_) {
        if (inv.target.Get() == target && (method.empty() || inv.method->name == method))
            inv.cancelled = true;
    }
}

bool World::IsInvoking(const Behaviour* target, std::string_view method) const {
    for (const auto& inv : invokeHeap_) {
        if (!inv.cancelled && inv.target.Get() == target && (method.empty() || inv.method->name == method))
            return true;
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
        // A copy, because pop_back destroys the entry and the called method may push new ones.
        Invocation inv = invokeHeap_.back();
        invokeHeap_.pop_back();
        if (inv.cancelled) continue;
        Behaviour* target = inv.target.Get();
        if (!target) continue;
        // Requeued before the call, so the method can cancel its own repeat. The next time counts
        // from inv.due, not from the clock: due 1.0 at rate 0.5 gives 1.5 even if this frame is at
        // 1.1.
        if (inv.repeatRate > 0.0f) {
            invokeHeap_.push_back(
                {inv.due + inv.repeatRate, invokeSequence_++, inv.target, inv.method, inv.repeatRate, false});
            std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeLater{});
        }
        inv.method->invoke(target, {}, nullptr);
    }
}

}  // namespace engine
