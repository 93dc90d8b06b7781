// Sets a component's field by its content name, as a script's "set" step does. Benchmarks reach
// state a component keeps to itself (an NPC's hit points, put back between runs) this way.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace bench {

template <class T>
void SetField(T& component, const char* name, const nlohmann::json& value) {
    const engine::FieldInfo* field = T::StaticType().FindField(name);
    std::string error;
    if (field && field->set(&component, value, nullptr, &error)) return;
    // A benchmark that cannot set up its scene measures nothing: stop loudly.
    std::fprintf(stderr, "bench: cannot set %s.%s: %s\n", T::StaticType().name.c_str(), name,
                 field ? error.c_str() : "no such field");
    std::abort();
}

}  // namespace bench
