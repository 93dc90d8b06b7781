// By-name access to other subsystems' components: see by_name.h.
#include "game/enemies/by_name.h"


#include "engine/core/registry.h"

namespace game::byname {

// The registry is asked on each call and nothing is cached, so a type registered later is found
// from then on.
const engine::TypeInfo* Type(std::string_view typeName) {
    return engine::TypeRegistry::Get().Find(typeName);
}

engine::Component* Find(const engine::GameObject* object, std::string_view typeName) {
    const engine::TypeInfo* type = Type(typeName);
    return (type && object) ? object->GetComponent(*type) : nullptr;
}

// Accepts the null that Find may return, so the two can be chained without a check in between.
bool Call(engine::Component* component, std::string_view method, const engine::MethodArg& arg) {
    if (!component) return false;
    const engine::MethodInfo* m = component->Type().FindMethod(method);
    return m && m->invoke(component, arg, nullptr);
}

}  // namespace game::byname
