// The type registry: every component type by name, for the content loader, scripts and tests.
// Types are added explicitly at start-up (see RegisterCoreTypes and the game's RegisterGameTypes),
// so nothing depends on static initialisers surviving the linker.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/type_info.h"

namespace engine {

class TypeRegistry {
public:
    static TypeRegistry& Get();
    void Add(const TypeInfo& type);
    const TypeInfo* Find(std::string_view name) const;
    const std::vector<const TypeInfo*>& All() const { return ordered_; }

private:
    std::unordered_map<std::string, const TypeInfo*> byName_;
    std::vector<const TypeInfo*> ordered_;
};

template <class T>
void RegisterType() {
    TypeRegistry::Get().Add(T::StaticType());
}

void RegisterCoreTypes();

}  // namespace engine
