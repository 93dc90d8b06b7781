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

// A field's default bounds: every double is inside them (ints keep their own 32-bit range).
constexpr double kUnboundedField = 1.7976931348623157e308;
// The default bounds of float fields read from content: positions, speeds, times and sizes all sit far
// inside; beyond it values only overflow the physics, navigation and render maths that use them.
constexpr double kMaxContentMagnitude = 1.0e5;
// A transform's scale multiplies every size under it; a thousandfold is far beyond any level's needs.
constexpr double kMaxTransformScale = 1.0e3;
// The bounds registrations give the quantities that reach physics, navigation and rendering. Only
// sizes the libraries handle well are let in: beyond them a broad phase, a heightfield, a glyph atlas
// or a particle buffer grows without limit.
constexpr double kMaxShapeSize = 1.0e4;      // one physics shape, light or particle; speeds too
constexpr double kMaxMass = 1.0e5;           // kilograms of one body
constexpr double kMaxAgentSize = 100.0;      // navigation agents, bake cells
constexpr double kMaxParticles = 1.0e4;      // one emitter's particles, bursts and rate per second
constexpr double kMaxTextureSize = 8192.0;   // render targets, in pixels a side
constexpr double kMaxFontSize = 512.0;       // text em sizes, in canvas units
constexpr double kMaxContentCount = 4096.0;  // pooled copies, projectiles per shot and the like

struct FieldInfo {
    std::string name;
    std::string expected;  // what a value must look like, for error messages ("a number", "a list of strings")
    // Sets the field from JSON; false with `error` (what was expected, what was found) on bad data.
    std::function<bool(Component*, const nlohmann::json&, RefResolver*, std::string* error)> set;
    std::function<void(const Component*, nlohmann::json& out)> get;
    // Every number the value holds (a list's entries too) must lie in [minValue, maxValue]. Float
    // fields start at the sane magnitude of any content number; registrations narrow it (Range).
    double minValue = -kUnboundedField;
    double maxValue = kUnboundedField;

    // What content and scripts call: the range check, then `set`. Copies between live objects call
    // `set` directly, since a running game may hold values no designer would type.
    bool Read(Component* c, const nlohmann::json& value, RefResolver* resolver, std::string* error) const;
    // The range half of Read: false and `error` when a number in `value` is out of bounds.
    bool CheckRange(const nlohmann::json& value, std::string* error) const;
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
