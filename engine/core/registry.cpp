// The type registry and the type descriptions' lookups.
#include "engine/core/registry.h"

#include <cassert>
#include <cstddef>

#include "engine/core/detail/block_pool.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

// Keeps two tables, each a function-local static built on the first Get(): types by name, and
// objects by slot index. Types enter through RegisterType and Add; the lookups on a type then
// climb its base chain. Object slots are recycled through a free list threaded through the slots
// themselves.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// Stores only the address, so the TypeInfo must outlive the registry. Adding the same one again
// changes nothing, and a name already taken keeps its first entry.
void TypeRegistry::Add(const TypeInfo& type) {
    auto [it, inserted] = byName_.emplace(type.name, &type);
    if (!inserted) {
        assert(it->second == &type && "two types registered under one name");
        return;
    }
    ordered_.push_back(&type);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

void RegisterCoreTypes() {
    RegisterType<Transform>();
    RegisterType<Behaviour>();
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "a bool";
        case ArgKind::String: return "a string";
    }
    return "no";
}

// Searches this type before its bases, so a derived field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

namespace detail {

namespace {
// Size classes of 16 bytes up to 1 KiB, carved out of 64 KiB slabs.
constinit BlockPool<16, 64, 64 * 1024> gObjectPool;
}  // namespace

void* AllocateObject(std::size_t size) { return gObjectPool.Allocate(size); }
void FreeObject(void* ptr, std::size_t size) { gObjectPool.Free(ptr, size); }

}  // namespace detail

HandleTable& HandleTable::Get() {
    static HandleTable table;
    return table;
}

uint32_t HandleTable::Allocate(Object* object) {
    uint32_t index;
    // 0 marks an empty free list, so slot 0 is never recycled through it.
    if (freeHead_ != 0) {
        index = freeHead_;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].object = object;
    ++live_;
    return index;
}

// Last released is first reused: after Release(3) and Release(5) the head is 5 and its nextFree 3,
// so Allocate returns 5, then 3. The raised generation tells the slot's next object from the last.
void HandleTable::Release(uint32_t index) {
    Slot& s = slots_[index];
    s.object = nullptr;
    ++s.generation;
    s.nextFree = freeHead_;
    freeHead_ = index;
    --live_;
}

}  // namespace engine
