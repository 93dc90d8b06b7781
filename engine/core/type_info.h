// Type descriptions: a component type's name, factory, fields and methods callable by name.
// The core uses the methods (delayed calls, messages); the content loader and the script runner use
// the fields. Registration lives in engine/content/registry.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Component;
class GameObject;

// The one argument a method called by name can take.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };
const char* ArgKindName(ArgKind kind);

struct MethodInfo {
    std::string name;
    ArgKind argKind = ArgKind::None;
    // Converts `arg` to the parameter type and calls; false (and `error`) when it cannot convert.
    std::function<bool(Component* self, const MethodArg& arg, std::string* error)> invoke;
};

// Resolves references while a scene or prefab is applied: paths name objects of that scene.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual GameObject* FindObject(std::string_view path, std::string* error) = 0;
    // Asset references are checked against the content; true when `path` names an existing asset.
    virtual bool AssetExists(std::string_view path) = 0;
};

struct FieldInfo {
    std::string name;
    std::string expected;  // what a value must look like, for error messages ("a number", "a list of strings")
    // Sets the field from JSON; false with `error` (what was expected, what was found) on bad data.
    std::function<bool(Component*, const nlohmann::json&, RefResolver*, std::string* error)> set;
    std::function<void(const Component*, nlohmann::json& out)> get;
};

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<Component*()> factory;  // null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    uint32_t hookMask = 0;  // which Behaviour hooks the type overrides (HookBits)

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    bool IsA(const TypeInfo* other) const;
};

}  // namespace engine
