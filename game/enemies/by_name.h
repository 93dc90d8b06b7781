// Reaching components of other subsystems by their registered type name: the world's damageable
// objects, the weapons' arrows and pickups and the models' upper-body aim are content the enemies
// act on without building against their headers.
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
// Sets the field `field` of `component` from a bool; false when there is no such field.
bool SetBool(engine::Component* component, std::string_view field, bool value);

}  // namespace game::byname
