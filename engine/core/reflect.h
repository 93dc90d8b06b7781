// Reflection: how a component type describes its fields and methods to the registry.
//
//   CS_DEFINE_TYPE(FPSPlayer, Behaviour)
//   void FPSPlayer::Reflect(TypeBuilder<FPSPlayer>& t) {
//       t.Field("hitPoints", &FPSPlayer::hitPoints).Method("Die", &FPSPlayer::Die);
//   }
//
// Field codecs turn JSON content into values and back: bool, int, float, double, string, vectors,
// colours, quaternions (as Euler degrees), enums by name, lists, references to objects, transforms
// and components by scene path, and asset paths.
#pragma once

#include <cassert>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/math/math.h"

namespace engine {

// An asset named by its content path ("audio/pain_big.wav"). Modules that load assets resolve it.
struct AssetPath {
    std::string path;
    bool empty() const { return path.empty(); }
    // Compares the path text alone, so two spellings of one file count as different assets.
    friend bool operator==(const AssetPath&, const AssetPath&) = default;
};

// Specialise for an enum to load it by name: names[i] is the name of value i.
template <class E>
struct EnumNames;

namespace detail {

std::string Describe(const nlohmann::json& value);  // short text of a JSON value, for errors

// EnumNames is only declared for a general type, so asking for `names` fails quietly here and
// leaves the answer false. An enum's specialisation must be visible before its first use as a
// field, because the answer is fixed at that point.
template <class T, class = void>
struct HasEnumNames : std::false_type {};
template <class T>
struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::names)>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Values made of floats get the default content bounds. Doubles are left out: they hold clocks and
// timestamps, which grow with the run, and nothing of physics or rendering takes them.
template <class T>
constexpr bool IsFloatValued = std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                               std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
                               std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>;
// Looks through nested lists: a list of lists of Vector3 counts as float-valued, a list of doubles
// does not.
template <class T>
constexpr bool IsFloatValued<std::vector<T>> = IsFloatValued<T>;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

}  // namespace detail

// Declared without a body, so registering a field of an unsupported type stops at compile time.
// The second parameter lets the partial specialisations below choose whole families of types, such
// as floating-point types or named enums. Read returns false on a mismatch and may leave the error
// text empty; ReadInto then builds a general message from Expected.
template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static const char* Expected() { return "true or false"; }
    static bool Read(const nlohmann::json& j, bool& out, RefResolver*, std::string*) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    }
    static void Write(const bool& v, nlohmann::json& j) { j = v; }
};

template <>
struct FieldCodec<int> {
    static const char* Expected() { return "a whole number"; }
    static bool Read(const nlohmann::json& j, int& out, RefResolver*, std::string*) {
        // Must come before the signed branch, since the library also reports unsigned numbers as
        // integers. Read as int64_t, a value above its maximum would wrap to a negative number and
        // could pass for a valid int.
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
            out = static_cast<int>(j.get<uint64_t>());
            return true;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<int64_t>();
            if (v < INT32_MIN || v > INT32_MAX) return false;
            out = static_cast<int>(v);
            return true;
        }
        // A number written with a fraction part is taken when it is whole: 3.0 reads as 3, while
        // 2.5 is refused rather than rounded.
        if (j.is_number_float()) {
            const double d = j.get<double>();
            if (d != static_cast<double>(static_cast<int64_t>(d)) || d < INT32_MIN || d > INT32_MAX) return false;
            out = static_cast<int>(d);
            return true;
        }
        return false;
    }
    static void Write(const int& v, nlohmann::json& j) { j = v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static const char* Expected() { return "a number"; }
    static bool Read(const nlohmann::json& j, F& out, RefResolver*, std::string*) {
        // Whole numbers count too, so content may write 5 for a float field.
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        if (!std::isfinite(d)) return false;
        out = static_cast<F>(d);
        return true;
    }
    static void Write(const F& v, nlohmann::json& j) { j = v; }
};

template <>
struct FieldCodec<std::string> {
    static const char* Expected() { return "a string"; }
    static bool Read(const nlohmann::json& j, std::string& out, RefResolver*, std::string*) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
    static void Write(const std::string& v, nlohmann::json& j) { j = v; }
};

namespace detail {
// Declared here so the vector codecs can pass the address of their first member. That relies on
// each vector type keeping its components as adjacent floats in x, y, z, w order; reordering or
// padding them would fill the wrong members.
bool ReadFloats(const nlohmann::json& j, float* out, int minCount, int maxCount);
}

template <>
struct FieldCodec<Vector2> {
    static const char* Expected() { return "a list of 2 numbers"; }
    static bool Read(const nlohmann::json& j, Vector2& out, RefResolver*, std::string*) {
        return detail::ReadFloats(j, &out.x, 2, 2);
    }
    static void Write(const Vector2& v, nlohmann::json& j) { j = {v.x, v.y}; }
};

template <>
struct FieldCodec<Vector3> {
    static const char* Expected() { return "a list of 3 numbers"; }
    static bool Read(const nlohmann::json& j, Vector3& out, RefResolver*, std::string*) {
        return detail::ReadFloats(j, &out.x, 3, 3);
    }
    static void Write(const Vector3& v, nlohmann::json& j) { j = {v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<Vector4> {
    static const char* Expected() { return "a list of 4 numbers"; }
    static bool Read(const nlohmann::json& j, Vector4& out, RefResolver*, std::string*) {
        return detail::ReadFloats(j, &out.x, 4, 4);
    }
    static void Write(const Vector4& v, nlohmann::json& j) { j = {v.x, v.y, v.z, v.w}; }
};

template <>
struct FieldCodec<Color> {
    static const char* Expected() { return "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\""; }
    static bool Read(const nlohmann::json& j, Color& out, RefResolver*, std::string*);
    static void Write(const Color& v, nlohmann::json& j) { j = {v.r, v.g, v.b, v.a}; }
};

template <>
struct FieldCodec<Quaternion> {
    static const char* Expected() { return "Euler angles in degrees: a list of 3 numbers"; }
    static bool Read(const nlohmann::json& j, Quaternion& out, RefResolver*, std::string*) {
        Vector3 e;
        if (!detail::ReadFloats(j, &e.x, 3, 3)) return false;
        // The field's bounds are compared with the JSON numbers, so for a rotation they limit the
        // angles in degrees and not the quaternion's components.
        out = Math::Euler(e);
        return true;
    }
    static void Write(const Quaternion& v, nlohmann::json& j) {
        const Vector3 e = Math::ToEuler(v);
        j = {e.x, e.y, e.z};
    }
};

template <>
struct FieldCodec<AssetPath> {
    static const char* Expected() { return "an asset path (a string) or null"; }
    static bool Read(const nlohmann::json& j, AssetPath& out, RefResolver* resolver, std::string* error) {
        if (j.is_null()) {
            out.path.clear();
            return true;
        }
        if (!j.is_string()) return false;
        out.path = j.get<std::string>();
        // Without a resolver the path is stored unchecked. An empty path also skips the lookup and
        // means no asset, like null.
        if (resolver && !out.path.empty() && !resolver->AssetExists(out.path)) {
            *error = "no asset \"" + out.path + "\" in the content";
            return false;
        }
        return true;
    }
    static void Write(const AssetPath& v, nlohmann::json& j) { j = v.path; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E> && detail::HasEnumNames<E>::value>> {
    static const std::string& ExpectedText() {
        // Built once per enum and kept for the whole run, because Expected hands out a raw pointer
        // into this text and FieldInfo is filled from it.
        static const std::string text = [] {
            std::string s = "one of";
            for (const char* n : EnumNames<E>::names) s += std::string(" \"") + n + "\"";
            return s;
        }();
        return text;
    }
    static const char* Expected() { return ExpectedText().c_str(); }
    static bool Read(const nlohmann::json& j, E& out, RefResolver*, std::string*) {
        if (!j.is_string()) return false;
        const std::string s = j.get<std::string>();
        int i = 0;
        // The position in the list becomes the value: with names "idle", "walk", "run", the text
        // "run" gives 2. The enum must therefore count up from 0 without gaps in the same order as
        // the names. Matching is case-sensitive, and the first of two equal names wins.
        for (const char* n : EnumNames<E>::names) {
            if (s == n) {
                out = static_cast<E>(i);
                return true;
            }
            ++i;
        }
        return false;
    }
    static void Write(const E& v, nlohmann::json& j) {
        const int i = static_cast<int>(v);
        const int count = static_cast<int>(std::size(EnumNames<E>::names));
        // A value outside the name list is written as its plain number instead of indexing past
        // the end.
        j = (i >= 0 && i < count) ? nlohmann::json(EnumNames<E>::names[i]) : nlohmann::json(i);
    }
};

// References by scene path: Ref<GameObject>, Ref<Transform> or Ref<SomeComponent>. null clears.
template <class T>
struct FieldCodec<Ref<T>> {
    static const char* Expected() {
        if constexpr (std::is_same_v<T, GameObject>) return "an object path (a string) or null";
        else return "an object path (a string) or null, naming an object with that component";
    }
    static bool Read(const nlohmann::json& j, Ref<T>& out, RefResolver* resolver, std::string* error) {
        // Null is handled before the resolver is needed, so a reference can be cleared without
        // one; a path cannot be read without one.
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string() || !resolver) return false;
        const std::string path = j.get<std::string>();
        // The resolver gets the error string so it can say why the lookup failed; if it leaves the
        // text empty, ReadInto supplies the general message.
        GameObject* go = resolver->FindObject(path, error);
        if (!go) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            // The assignment stores the object's handle index and generation, not its address, so
            // the field resolves again on each Get.
            out = go;
        } else if constexpr (std::is_same_v<T, Transform>) {
            out = go->transform();
        } else {
            T* c = go->GetComponent<T>();
            // The object exists but lacks the component, which deserves its own message: the
            // general one would blame the path's form.
            if (!c) {
                *error = "object \"" + path + "\" has no " + T::StaticType().name;
                return false;
            }
            out = c;
        }
        return true;
    }
    static void Write(const Ref<T>& v, nlohmann::json& j) {
        // Get resolves the handle, so a reference that no longer resolves is written as null, just
        // like one never set.
        T* p = v.Get();
        if (!p) {
            j = nullptr;
        } else if constexpr (std::is_same_v<T, GameObject>) {
            j = p->Path();
        } else {
            // Only the owning object's path is kept. Reading it back takes whatever
            // GetComponent<T> returns, so the text does not tell two components of one type on the
            // same object apart.
            j = p->gameObject()->Path();
        }
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static const std::string& ExpectedText() {
        // Joins the element's own text, giving "a list, each a number" for floats; nested lists
        // repeat the prefix. Static storage keeps the pointer from Expected valid.
        static const std::string text = std::string("a list, each ") + FieldCodec<T>::Expected();
        return text;
    }
    static const char* Expected() { return ExpectedText().c_str(); }
    static bool Read(const nlohmann::json& j, std::vector<T>& out, RefResolver* resolver, std::string* error) {
        if (!j.is_array()) return false;
        // Entries go into a separate list that replaces the target only after the last one
        // succeeds, so a bad entry leaves the old contents whole.
        std::vector<T> items(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            std::string inner;
            // Each entry gets a fresh error string, and its position is put in front of whatever
            // comes back. In a list of lists the positions stack up from the outside in, as in
            // "entry 1: entry 0: expected a number, got ...".
            if (!FieldCodec<T>::Read(j[i], items[i], resolver, &inner)) {
                *error = "entry " + std::to_string(i) + ": " +
                         (inner.empty() ? std::string("expected ") + FieldCodec<T>::Expected() + ", got " +
                                              detail::Describe(j[i])
                                        : inner);
                return false;
            }
        }
        out = std::move(items);
        return true;
    }
    static void Write(const std::vector<T>& v, nlohmann::json& j) {
        // Starts as an array so that an empty list is written as [] and not null, which Read would
        // refuse.
        j = nlohmann::json::array();
        for (const auto& item : v) {
            nlohmann::json e;
            FieldCodec<T>::Write(item, e);
            j.push_back(std::move(e));
        }
    }
};

namespace detail {

// The step shared by all field and property setters: it runs the codec and makes sure a failure
// carries a message. The codec writes straight into `target`, so a caller that must not see a
// half-read value passes a local. `error` must not be null.
template <class T, class V>
bool ReadInto(const nlohmann::json& j, V& target, RefResolver* resolver, std::string* error) {
    std::string inner;
    // The codec gets its own string, so text already in `error` from an earlier step is not
    // mistaken for this codec's message.
    if (FieldCodec<V>::Read(j, target, resolver, &inner)) return true;
    *error = inner.empty() ? std::string("expected ") + FieldCodec<V>::Expected() + ", got " + Describe(j) : inner;
    return false;
}

// Maps a method's parameter type to the kind the registry reports for it. Decay strips const and
// references first, so `const std::string&` counts as a string. The final static_assert depends on
// A, so it fires only for a method whose parameter type is unsupported.
template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else static_assert(sizeof(A) == 0, "methods callable by name take no argument or one int, float, bool or string");
}

// Converts a by-name call's argument to the parameter type. Whole numbers serve float parameters.
template <class A>
bool ConvertArg(const MethodArg& arg, std::decay_t<A>& out) {
    using D = std::decay_t<A>;
    // The widening goes one way: an int argument 3 reaches a float parameter as 3.0, but a float
    // argument is refused for an int parameter.
    if constexpr (std::is_same_v<D, float>) {
        if (auto* f = std::get_if<float>(&arg)) return out = *f, true;
        if (auto* i = std::get_if<int>(&arg)) return out = static_cast<float>(*i), true;
        return false;
    } else {
        // get_if matches the exact type held, so an int does not serve as a bool nor a bool as an
        // int.
        if (auto* v = std::get_if<D>(&arg)) return out = *v, true;
        return false;
    }
}

// Works out which Behaviour hooks T overrides, without creating one. The type of `&T::Update`
// names the class that declares the function: it stays `void (Behaviour::*)()` when T merely
// inherits it and changes when T or a class between them overrides it. A hook must be accessible
// and not overloaded in T, or taking its address will not compile. A type that is not a Behaviour
// gets 0.
template <class T>
constexpr uint32_t DetectHooks() {
    uint32_t m = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if (!std::is_same_v<decltype(&T::Awake), void (Behaviour::*)()>) m |= kHookAwake;
        if (!std::is_same_v<decltype(&T::OnEnable), void (Behaviour::*)()>) m |= kHookOnEnable;
        if (!std::is_same_v<decltype(&T::Start), void (Behaviour::*)()>) m |= kHookStart;
        if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) m |= kHookFixedUpdate;
        if (!std::is_same_v<decltype(&T::OnDisable), void (Behaviour::*)()>) m |= kHookOnDisable;
        if (!std::is_same_v<decltype(&T::OnDestroy), void (Behaviour::*)()>) m |= kHookOnDestroy;
        // The three trigger hooks share one bit: overriding OnTriggerExit alone sets it for the
        // whole group. The collision hooks below work the same way.
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider*)> ||
            !std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider*)> ||
            !std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider*)>)
            m |= kHookTrigger;
        if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Behaviour::*)(const Collision&)> ||
            !std::is_same_v<decltype(&T::OnCollisionStay), void (Behaviour::*)(const Collision&)> ||
            !std::is_same_v<decltype(&T::OnCollisionExit), void (Behaviour::*)(const Collision&)>)
            m |= kHookCollision;
        if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Behaviour::*)(bool)>) m |= kHookAppPause;
    }
    return m;
}

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    // Keeps a reference and writes into the TypeInfo as the calls are chained, so the TypeInfo
    // must outlive the builder.
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V>
    TypeBuilder& Field(const char* name, V T::*member) {
        FieldInfo f;
        f.name = name;
        f.expected = FieldCodec<V>::Expected();
        // The lambda holds only the member pointer and casts the component without a check, so the
        // caller must pass a component that really is a T. It does not look at the bounds either;
        // those are compared in FieldInfo::Read before this runs.
        f.set = [member](Component* c, const nlohmann::json& j, RefResolver* r, std::string* err) {
            return detail::ReadInto<T, V>(j, static_cast<T*>(c)->*member, r, err);
        };
        f.get = [member](const Component* c, nlohmann::json& out) {
            FieldCodec<V>::Write(static_cast<const T*>(c)->*member, out);
        };
        // Set before the field is stored, so a following Range call overrides these defaults. Both
        // assignments hang on the one `if` through the comma; splitting them into two statements
        // needs braces.
        if constexpr (detail::IsFloatValued<V>) f.minValue = -kMaxContentMagnitude, f.maxValue = kMaxContentMagnitude;
        Replace(std::move(f));
        return *this;
    }

    // A field of the sub-structure `part`, under its own flat name: a big component groups its fields
    // by concern (`cadence.fireRate`) while content keeps writing "fireRate".
    template <class S, class V>
    TypeBuilder& Field(const char* name, S T::*part, V S::*member) {
        FieldInfo f;
        f.name = name;
        f.expected = FieldCodec<V>::Expected();
        f.set = [part, member](Component* c, const nlohmann::json& j, RefResolver* r, std::string* err) {
            // Follows two member pointers, first to the part inside the component and then to the
            // value inside the part. The part's name never reaches the registry, so two parts with
            // an equally named value need different flat names here, or the second registration
            // replaces the first.
            return detail::ReadInto<T, V>(j, (static_cast<T*>(c)->*part).*member, r, err);
        };
        f.get = [part, member](const Component* c, nlohmann::json& out) {
            FieldCodec<V>::Write((static_cast<const T*>(c)->*part).*member, out);
        };
        if constexpr (detail::IsFloatValued<V>) f.minValue = -kMaxContentMagnitude, f.maxValue = kMaxContentMagnitude;
        Replace(std::move(f));
        return *this;
    }

    // A value reached through a getter and a setter (Transform.position and the like).
    template <class V, class S>
    TypeBuilder& Property(const char* name, V (T::*getter)() const, void (T::*setter)(S)) {
        using D = std::decay_t<V>;
        FieldInfo f;
        f.name = name;
        f.expected = FieldCodec<D>::Expected();
        f.set = [setter](Component* c, const nlohmann::json& j, RefResolver* r, std::string* err) {
            // The value is read into a local and the setter is called only after a full success.
            // Whatever the setter does besides storing thus happens once, with a complete value,
            // and not at all for bad content.
            D value{};
            if (!detail::ReadInto<T, D>(j, value, r, err)) return false;
            (static_cast<T*>(c)->*setter)(value);
            return true;
        };
        f.get = [getter](const Component* c, nlohmann::json& out) {
            // The getter may return a reference or a value; the codec is chosen by the plain type,
            // so both forms are written alike.
            FieldCodec<D>::Write((static_cast<const T*>(c)->*getter)(), out);
        };
        if constexpr (detail::IsFloatValued<D>) f.minValue = -kMaxContentMagnitude, f.maxValue = kMaxContentMagnitude;
        Replace(std::move(f));
        return *this;
    }

    // Narrows the field registered last: every number it holds must lie in [lo, hi]. Sizes, radii,
    // masses, scales, speeds and counts that reach physics, navigation or rendering say theirs here.
    TypeBuilder& Range(double lo, double hi) {
        // Before the first field, last_ is SIZE_MAX and fails this check, which catches a Range
        // placed too early. A Range placed after a Method still applies to the last field, because
        // Method leaves last_ alone.
        assert(last_ < info_.fields.size() && lo <= hi && "Range follows the Field or Property it bounds");
        // For a vector or a list the bounds apply to each number separately: with Range(0, 10),
        // [1, 2, 30] is refused because of the 30.
        info_.fields[last_].minValue = lo;
        info_.fields[last_].maxValue = hi;
        return *this;
    }

    TypeBuilder& Method(const char* name, void (T::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.argKind = ArgKind::None;
        m.invoke = [fn](Component* c, const MethodArg&, std::string*) {
            (static_cast<T*>(c)->*fn)();
            return true;
        };
        // Methods are appended without a search for an equal name, unlike fields, so register each
        // name once.
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class A>
    TypeBuilder& Method(const char* name, void (T::*fn)(A)) {
        MethodInfo m;
        m.name = name;
        m.argKind = detail::ArgKindOf<A>();
        m.invoke = [fn](Component* c, const MethodArg& arg, std::string* err) {
            std::decay_t<A> value{};
            // The argument is converted before the call, so a mismatch returns false and the
            // method does not run. Here `err` may be null, unlike the error string of the field
            // setters.
            if (!detail::ConvertArg<A>(arg, value)) {
                if (err) *err = std::string("expected ") + ArgKindName(detail::ArgKindOf<A>()) + " argument";
                return false;
            }
            (static_cast<T*>(c)->*fn)(value);
            return true;
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // A routine started by name (the content and scripts can start it).
    TypeBuilder& Method(const char* name, Routine (T::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.argKind = ArgKind::None;
        // Copied into the lambda because invoke runs long after registration, when the caller's
        // `name` buffer need not exist any more.
        std::string routineName = name;
        m.invoke = [fn, routineName](Component* c, const MethodArg&, std::string*) {
            auto* self = static_cast<T*>(c);
            // Calling the member function produces the Routine, and StartRoutine takes it over
            // under the registered name. A true result means it was handed over, not that it has
            // finished.
            self->StartRoutine(routineName, (self->*fn)());
            return true;
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    // Stores a field under its name and remembers its place for Range. A second registration of a
    // name overwrites the first in full, bounds included, but keeps its position, so the order of
    // the fields stays stable.
    void Replace(FieldInfo&& f) {
        assert(f.name != "type" && "content uses \"type\" for the component's type name: give the field another name");
        for (size_t i = 0; i < info_.fields.size(); ++i) {
            if (info_.fields[i].name == f.name) {
                info_.fields[i] = std::move(f);
                last_ = i;
                return;
            }
        }
        // Taken before the push, when the size equals the index the new field will get.
        last_ = info_.fields.size();
        info_.fields.push_back(std::move(f));
    }
    TypeInfo& info_;
    // Index of the field stored last. An index stays right when the vector grows and moves its
    // elements, where a pointer would dangle.
    size_t last_ = SIZE_MAX;
};

// Assembles the description of one type: name, base, factory, hooks, then whatever T::Reflect
// adds. The list starts empty and base fields are not copied in; they stay in the base's own
// TypeInfo, reached through `base`.
template <class T, class Base>
TypeInfo BuildTypeInfo(const char* name) {
    static_assert(std::is_base_of_v<Base, T>, "CS_DEFINE_TYPE: Base must be a base of the type");
    TypeInfo info;
    info.name = name;
    // Calling StaticType builds the base's description first if needed, so the order in which
    // source files are initialised does not matter. The stored address stays valid because the
    // base keeps its description in a static.
    info.base = &Base::StaticType();
    // An abstract type, or one without a public default constructor, gets no factory but can still
    // serve as a base and describe its fields.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.factory = []() -> Component* { return new T(); };
    }
    info.hookMask = detail::DetectHooks<T>();
    TypeBuilder<T> builder(info);
    T::Reflect(builder);
    return info;
}

// Use it once per type, in a source file. The description is built on the first call and then
// shared, so its address can identify the type and be held by derived types. The name is the text
// of Self exactly as written, so a namespace prefix in the macro call would become part of it.
#define CS_DEFINE_TYPE(Self, Base)                                                        \
    const ::engine::TypeInfo& Self::StaticType() {                                        \
        static const ::engine::TypeInfo info = ::engine::BuildTypeInfo<Self, Base>(#Self); \
        return info;                                                                      \
    }

}  // namespace engine
