// How physics values read from and write to content, for any type that reflects a field of one of
// them: enums by name, a material or joint limits as an object of named numbers, rigidbody
// constraints as a name, a list of names or a number. Part of engine/physics.
#pragma once

#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"

namespace engine {

template <>
struct EnumNames<PhysicMaterialCombine> {
    static constexpr const char* names[] = {"Average", "Minimum", "Multiply", "Maximum"};
};

template <>
struct EnumNames<ForceMode> {
    static constexpr const char* names[] = {"Force", "Impulse", "VelocityChange", "Acceleration"};
};

template <>
struct EnumNames<CollisionDetectionMode> {
    static constexpr const char* names[] = {"Discrete", "Continuous"};
};

// {"dynamicFriction": 0.2, "staticFriction": 0.2, "bounciness": 0, "frictionCombine": "Minimum",
//  "bounceCombine": "Average"}: every key optional, unknown keys refused.
template <>
struct FieldCodec<PhysicMaterial> {
    static const char* Expected();
    static bool Read(const nlohmann::json& j, PhysicMaterial& out, RefResolver*, std::string* error);
    static void Write(const PhysicMaterial& v, nlohmann::json& j);
};

// {"min": -30, "max": 60}
template <>
struct FieldCodec<JointLimits> {
    static const char* Expected();
    static bool Read(const nlohmann::json& j, JointLimits& out, RefResolver*, std::string* error);
    static void Write(const JointLimits& v, nlohmann::json& j);
};

// "FreezeRotation", ["FreezePositionX", "FreezeRotationY"], "None" or the bit value.
template <>
struct FieldCodec<RigidbodyConstraints> {
    static const char* Expected();
    static bool Read(const nlohmann::json& j, RigidbodyConstraints& out, RefResolver*, std::string* error);
    static void Write(const RigidbodyConstraints& v, nlohmann::json& j);
};

}  // namespace engine
