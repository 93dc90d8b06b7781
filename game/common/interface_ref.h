// InterfaceRef: a handle to a component seen through one of the small interfaces in game/common.
// It keeps the component's generation-checked handle next to the interface pointer, so it reads as
// null once the component is gone, exactly like a Ref<T>, while the holder never names the concrete
// type (and never includes the subsystem that defines it).
#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace game {

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    // From a component that implements I (a WeaponBehavior for a HeldWeapon, and so on).
    template <class T,
              class = std::enable_if_t<std::is_base_of_v<engine::Object, T> && std::is_base_of_v<I, T>>>
    InterfaceRef(T* component) : owner_(component), view_(component) {}
    template <class T,
              class = std::enable_if_t<std::is_base_of_v<engine::Object, T> && std::is_base_of_v<I, T>>>
    InterfaceRef(const engine::Ref<T>& component) : InterfaceRef(component.Get()) {}

    // From any component: null unless it implements I.
    static InterfaceRef Of(engine::Component* component) {
        InterfaceRef r;
        if (I* view = dynamic_cast<I*>(component)) {
            r.owner_ = component;
            r.view_ = view;
        }
        return r;
    }

    I* Get() const { return owner_.Get() ? view_ : nullptr; }
    I* operator->() const {
        I* p = Get();
        assert(p && "dereferencing a null or destroyed InterfaceRef");
        return p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // The component behind the interface, for the reflection and for comparisons.
    engine::Object* Object() const { return owner_.Get(); }

    friend bool operator==(const InterfaceRef& a, const InterfaceRef& b) { return a.Get() == b.Get(); }
    friend bool operator==(const InterfaceRef& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    engine::Ref<engine::Object> owner_;
    I* view_ = nullptr;
};

// The first component on `go` that implements I, in the object's component order; null when none does
// (or `go` is null).
template <class I>
I* FindInterface(const engine::GameObject* go) {
    if (!go) return nullptr;
    for (const auto& c : go->components())
        if (I* view = dynamic_cast<I*>(c.get())) return view;
    return nullptr;
}

// The same as a handle: null when none does.
template <class I>
InterfaceRef<I> FindInterfaceRef(const engine::GameObject* go) {
    if (!go) return nullptr;
    for (const auto& c : go->components())
        if (dynamic_cast<I*>(c.get())) return InterfaceRef<I>::Of(c.get());
    return nullptr;
}

}  // namespace game

namespace engine {

// Reflected like a Ref<SomeComponent>: the path of an object with a component that implements I.
template <class I>
struct FieldCodec<game::InterfaceRef<I>> {
    static const char* Expected() {
        return "an object path (a string) or null, naming an object with that component";
    }
    static bool Read(const nlohmann::json& j, game::InterfaceRef<I>& out, RefResolver* resolver,
                     std::string* error) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string() || !resolver) return false;
        const std::string path = j.get<std::string>();
        GameObject* go = resolver->FindObject(path, error);
        if (!go) return false;
        out = game::FindInterfaceRef<I>(go);
        if (!out) {
            *error = "object \"" + path + "\" has no component of the kind this field names";
            return false;
        }
        return true;
    }
    static void Write(const game::InterfaceRef<I>& v, nlohmann::json& j) {
        const auto* c = dynamic_cast<const Component*>(v.Object());
        if (!c)
            j = nullptr;
        else
            j = c->gameObject()->Path();
    }
};

}  // namespace engine
