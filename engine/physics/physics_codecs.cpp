// Content codecs of the physics value types.
#include "engine/physics/physics_codecs.h"

#include <initializer_list>
#include <utility>

namespace engine {

namespace {

// Turns materials, joint limits and rigidbody constraints into JSON and back. The two
// object-shaped types share ReadObject, which walks the keys and hands them to a lambda that fills
// a local value; constraints use one name table in both directions. The Read methods assign `out`
// once the whole input has passed, so a failed read leaves the caller's value as it was. Some
// failures return false without touching `error`, for example when the JSON is of the wrong kind
// altogether.
struct NamedBits {
    const char* name;
    RigidbodyConstraints bits;
};

// Single flags and combined ones share the table. A new flag needs an entry here, or Write drops
// it from the list it builds.
constexpr NamedBits kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// Exact, case-sensitive match. Anything but a string is refused, so a number inside a list of
// names fails too.
bool ConstraintByName(const nlohmann::json& j, RigidbodyConstraints& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    for (const NamedBits& n : kConstraintNames) {
        if (s == n.name) {
            out = n.bits;
            return true;
        }
    }
    return false;
}

// Reads an object whose keys are all known; `read` handles one key and says whether it knew it.
template <class F>
bool ReadObject(const nlohmann::json& j, std::string* error, const char* known, F&& read) {
    // An empty object passes without a call to `read`, which leaves the caller's defaults. `error`
    // stays untouched here, but a refused key below dereferences it, so it must not be null.
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string inner;
        // `inner` tells two failures apart: left empty, the key is reported as unknown; filled,
        // its text is passed on. A reader that refuses the value of a known key must therefore
        // fill it.
        if (!read(it.key(), it.value(), inner)) {
            *error = inner.empty() ? "unknown key \"" + it.key() + "\" (expected " + known + ")" : inner;
            return false;
        }
    }
    return true;
}

bool ReadNumber(const std::string& key, const nlohmann::json& v, float& out, std::string& error) {
    // Passes null for the codec's own message, since the text built here also names the key.
    if (!FieldCodec<float>::Read(v, out, nullptr, nullptr)) {
        error = "\"" + key + "\": expected a number, got " + detail::Describe(v);
        return false;
    }
    return true;
}

}  // namespace

const char* FieldCodec<PhysicMaterial>::Expected() {
    return "an object with any of \"dynamicFriction\", \"staticFriction\", \"bounciness\" (numbers), "
           "\"frictionCombine\", \"bounceCombine\" (\"Average\", \"Minimum\", \"Multiply\" or \"Maximum\")";
}

bool FieldCodec<PhysicMaterial>::Read(const nlohmann::json& j, PhysicMaterial& out, RefResolver*,
                                      std::string* error) {
    // Starts from the defaults, not from `out`: {"bounciness": 0.5} also puts both frictions and
    // both combine modes back to their defaults.
    PhysicMaterial m;
    const bool ok = ReadObject(
        j, error, "dynamicFriction, staticFriction, bounciness, frictionCombine, bounceCombine",
        [&m](const std::string& key, const nlohmann::json& v, std::string& inner) {
            if (key == "dynamicFriction") return ReadNumber(key, v, m.dynamicFriction, inner);
            if (key == "staticFriction") return ReadNumber(key, v, m.staticFriction, inner);
            if (key == "bounciness") return ReadNumber(key, v, m.bounciness, inner);
            if (key == "frictionCombine" || key == "bounceCombine") {
                // The key picks the member, so both combine modes share one enum read and one
                // message.
                auto& target = key == "frictionCombine" ? m.frictionCombine : m.bounceCombine;
                if (FieldCodec<PhysicMaterialCombine>::Read(v, target, nullptr, nullptr)) return true;
                inner = "\"" + key + "\": expected " + FieldCodec<PhysicMaterialCombine>::Expected() +
                        ", got " + detail::Describe(v);
                return false;
            }
            // With `inner` still empty, ReadObject reports the key as unknown.
            return false;
        });
    if (ok) out = m;
    return ok;
}

void FieldCodec<PhysicMaterial>::Write(const PhysicMaterial& v, nlohmann::json& j) {
    nlohmann::json fc, bc;
    FieldCodec<PhysicMaterialCombine>::Write(v.frictionCombine, fc);
    FieldCodec<PhysicMaterialCombine>::Write(v.bounceCombine, bc);
    // nlohmann::json takes a brace list of pairs that start with a string as an object, so `j` is
    // replaced by one with these five keys.
    j = {{"dynamicFriction", v.dynamicFriction},
         {"staticFriction", v.staticFriction},
         {"bounciness", v.bounciness},
         {"frictionCombine", fc},
         {"bounceCombine", bc}};
}

const char* FieldCodec<JointLimits>::Expected() {
    return "an object {\"min\": degrees, \"max\": degrees}";
}

bool FieldCodec<JointLimits>::Read(const nlohmann::json& j, JointLimits& out, RefResolver*,
                                   std::string* error) {
    // A missing key reads as 0 whatever `out` held: {"max": 60} gives min 0 and max 60.
    JointLimits l;
    const bool ok = ReadObject(j, error, "min, max",
                               [&l](const std::string& key, const nlohmann::json& v, std::string& inner) {
                                   if (key == "min") return ReadNumber(key, v, l.min, inner);
                                   if (key == "max") return ReadNumber(key, v, l.max, inner);
                                   return false;
                               });
    if (ok) out = l;
    return ok;
}

void FieldCodec<JointLimits>::Write(const JointLimits& v, nlohmann::json& j) {
    j = {{"min", v.min}, {"max", v.max}};
}

const char* FieldCodec<RigidbodyConstraints>::Expected() {
    return "a constraint name (\"None\", \"FreezePositionX\" .. \"FreezeRotationZ\", \"FreezePosition\", "
           "\"FreezeRotation\", \"FreezeAll\"), a list of them, or their bit value";
}

bool FieldCodec<RigidbodyConstraints>::Read(const nlohmann::json& j, RigidbodyConstraints& out, RefResolver*,
                                            std::string* error) {
    if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        // Refuses bits outside FreezeAll, so the cast cannot produce a value beyond the known
        // flags.
        if (v < 0 || (v & ~static_cast<int64_t>(RigidbodyConstraints::FreezeAll)) != 0) return false;
        out = static_cast<RigidbodyConstraints>(v);
        return true;
    }
    if (j.is_array()) {
        // Names are OR-ed together, so order and repeats make no difference and an empty list
        // gives None.
        RigidbodyConstraints all = RigidbodyConstraints::None;
        for (size_t i = 0; i < j.size(); ++i) {
            RigidbodyConstraints one;
            if (!ConstraintByName(j[i], one)) {
                *error = "entry " + std::to_string(i) + ": no constraint " + detail::Describe(j[i]);
                return false;
            }
            all = all | one;
        }
        out = all;
        return true;
    }
    return ConstraintByName(j, out);
}

void FieldCodec<RigidbodyConstraints>::Write(const RigidbodyConstraints& v, nlohmann::json& j) {
    // An exact match comes first, so a combination that has its own name is written as that name,
    // not as a list.
    for (const NamedBits& n : kConstraintNames) {
        if (n.bits == v) {
            j = n.name;
            return;
        }
    }
    j = nlohmann::json::array();
    for (const NamedBits& n : kConstraintNames) {
        const int bits = static_cast<int>(n.bits);
        // Takes entries with exactly one bit set: 4 & 3 is 0, so 4 counts; 6 & 5 is 4, so a
        // combined 6 is skipped. Otherwise a value freezing X position and Y rotation would also
        // list the groups that share a bit with it, and would read back with more frozen than was
        // written.
        if (bits != 0 && (bits & (bits - 1)) == 0 && HasAny(v, n.bits)) j.push_back(n.name);
    }
}

}  // namespace engine
