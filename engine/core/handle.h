// Handles: generation-checked references to engine objects. A handle to a destroyed object reads as
// null, so behaviours can keep `Ref<T>` across frames where a raw pointer would dangle.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// The table every live Object is registered in. Slots are recycled; the generation tells a stale
// handle from the slot's new tenant.
class HandleTable {
public:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };

    static HandleTable& Get();

    uint32_t Allocate(Object* object);
    void Release(uint32_t index);
    Object* Resolve(uint32_t index, uint32_t generation) const {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    uint32_t GenerationOf(uint32_t index) const { return slots_[index].generation; }
    size_t LiveCount() const { return live_; }

private:
    HandleTable() { slots_.resize(1); }  // slot 0 is the null handle
    std::vector<Slot> slots_;
    uint32_t freeHead_ = 0;
    size_t live_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);  // defined after Object
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : index_(other.Index()), generation_(other.Generation()) {}

    T* Get() const;
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing a null or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }

    uint32_t Index() const { return index_; }
    uint32_t Generation() const { return generation_; }
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.Get() == b.Get();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

    // A typed view of a handle whose object is known (checked in debug) to be a T.
    template <class U>
    static Ref FromUnchecked(const Ref<U>& other) {
        Ref r;
        r.index_ = other.Index();
        r.generation_ = other.Generation();
        return r;
    }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
