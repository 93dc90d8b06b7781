// Reaching components that come with later work by their registered type name: the dropped gun's
// pickup and the models' upper-body aim. Until their types are registered the calls find nothing
// and the enemies go on without them.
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
