// Object: the base of everything in a scene that a handle can name (game objects and components).
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/handle.h"

namespace engine {

namespace detail {
void* AllocateObject(std::size_t size);
void FreeObject(void* p, std::size_t size);
}  // namespace detail

class Object {
public:
    // Objects of one size come from shared slabs, so the behaviours a frame visits sit close together.
    static void* operator new(std::size_t size) { return detail::AllocateObject(size); }
    static void operator delete(void* p, std::size_t size) { detail::FreeObject(p, size); }

    Object() : handleIndex_(HandleTable::Get().Allocate(this)) {}
    virtual ~Object() { HandleTable::Get().Release(handleIndex_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleIndex() const { return handleIndex_; }
    uint32_t HandleGeneration() const { return HandleTable::Get().GenerationOf(handleIndex_); }
    // True once Destroy was requested; the object goes away at the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    friend class World;
    bool destroying_ = false;

private:
    uint32_t handleIndex_;
};

template <class T>
Ref<T>::Ref(T* object) {
    if (object) {
        index_ = object->HandleIndex();
        generation_ = object->HandleGeneration();
    }
}

template <class T>
T* Ref<T>::Get() const {
    Object* o = HandleTable::Get().Resolve(index_, generation_);
    if (!o) return nullptr;
    if constexpr (std::is_polymorphic_v<T>) {
        assert(dynamic_cast<T*>(o) && "Ref points to an object of another type");
    }
    return static_cast<T*>(o);
}

}  // namespace engine
