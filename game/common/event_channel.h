// EventChannel: one kind of game event, delivered at once on the main thread to the behaviours that
// subscribed to it. Subscriptions are made when a listener wakes and dropped when it goes; a publish
// walks a fixed array, so it never touches the heap. Listeners hear an event in the order they
// subscribed. A listener that has been destroyed without unsubscribing reads as null through its handle
// and is skipped (and its slot reused by the next subscription).
//
//   Events().ammoChanged.Subscribe(this, [](GameManager& gm, const AmmoChanged& e) { ... });
//   Events().ammoChanged.Publish(AmmoChanged{...});
//   Events().ammoChanged.Unsubscribe(this);   // in OnDestroy
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <type_traits>

#include "engine/core/object.h"

namespace game {

template <class E, std::size_t Capacity = 16>
class EventChannel {
public:
    // `handler` is a captureless lambda or function taking the listener and the event. One listener
    // may hold one subscription per channel; subscribing again replaces the handler in place.
    template <class L>
    void Subscribe(L* listener, std::type_identity_t<void (*)(L&, const E&)> handler) {
        assert(listener && handler && "EventChannel::Subscribe: pass the listener and a handler");
        Slot* free = nullptr;
        for (std::size_t i = 0; i < count_; ++i) {
            Slot& s = slots_[i];
            engine::Object* who = s.listener.Get();
            if (who == listener) {
                s.handler = reinterpret_cast<RawHandler>(handler);
                s.thunk = &Thunk<L>;
                return;
            }
            if (!who && !free) free = &s;
        }
        if (free) {
            // Keep subscription order: a dead slot in the middle is closed up first.
            Compact();
            free = nullptr;
        }
        assert(count_ < Capacity &&
               "EventChannel: more listeners than the channel holds; raise its capacity");
        if (count_ >= Capacity) return;
        Slot& s = slots_[count_++];
        s.listener = engine::Ref<engine::Object>(listener);
        s.handler = reinterpret_cast<RawHandler>(handler);
        s.thunk = &Thunk<L>;
    }

    void Unsubscribe(const engine::Object* listener) {
        for (std::size_t i = 0; i < count_; ++i) {
            if (slots_[i].listener.Get() != listener) continue;
            for (std::size_t j = i + 1; j < count_; ++j) slots_[j - 1] = slots_[j];
            slots_[--count_] = Slot{};
            return;
        }
    }

    // Delivers `event` to every live listener, in subscription order. A listener may unsubscribe
    // (itself or another) while it hears the event: the walk reads the slots afresh each step.
    void Publish(const E& event) {
        for (std::size_t i = 0; i < count_; ++i) {
            Slot s = slots_[i];
            if (engine::Object* who = s.listener.Get()) s.thunk(*who, s.handler, event);
            if (i < count_ && slots_[i].listener.Get() != s.listener.Get()) --i;  // it left: stay here
        }
    }

    // Live listeners.
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < count_; ++i) n += slots_[i].listener.Get() ? 1 : 0;
        return n;
    }

private:
    using RawHandler = void (*)();
    using ThunkFn = void (*)(engine::Object&, RawHandler, const E&);

    struct Slot {
        engine::Ref<engine::Object> listener;
        RawHandler handler = nullptr;
        ThunkFn thunk = nullptr;
    };

    template <class L>
    static void Thunk(engine::Object& who, RawHandler handler, const E& event) {
        reinterpret_cast<void (*)(L&, const E&)>(handler)(static_cast<L&>(who), event);
    }

    void Compact() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count_; ++i)
            if (slots_[i].listener.Get()) slots_[kept++] = slots_[i];
        for (std::size_t i = kept; i < count_; ++i) slots_[i] = Slot{};
        count_ = kept;
    }

    std::array<Slot, Capacity> slots_{};
    std::size_t count_ = 0;
};

}  // namespace game
