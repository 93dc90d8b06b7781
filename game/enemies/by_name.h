// Reaching components of other subsystems by their registered type name: the dropped gun's pickup
// (game/world, which the enemies may not include). Until a type is registered the calls find nothing
// and the enemies go on without it.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/type_info.h"

namespace game::byname {

// The registered type `typeName`, or null when it is not registered in this build.
const engine::TypeInfo* Type(std::string_view typeName);
// The first component of type `typeName` on `object`, or null.
engine::Component* Find(const engine::GameObject* object, std::string_view typeName);
// Calls the method `method` of `component` by name with `arg`; false when it has no such method or
// the argument does not fit.
bool Call(engine::Component* component, std::string_view method, const engine::MethodArg& arg = {});

}  // namespace game::byname
