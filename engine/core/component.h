// Component and Behaviour: what game objects are made of. A Behaviour has an enabled flag and the
// hooks the engine calls (see World for the order). Only behaviours whose type overrides a hook are
// visited for it: the type's hook mask is worked out at compile time when the type is described.
//
//   class Door : public engine::Behaviour {
//       CS_TYPE(Door)
//   public:
//       float openTime = 1.0f;                      // designer field, reflected in Door::Reflect
//       void Start() override { Invoke("Open", openTime); }
//       void Open() { gameObject()->SetActive(false); }
//   };
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Declares a component type's description. Pair with CS_DEFINE_TYPE(Self, Base) in the .cpp, which
// runs `static void Reflect(TypeBuilder<Self>&)` once to list the fields and methods.
#define CS_TYPE(Self)                                                          \
public:                                                                        \
    static const ::engine::TypeInfo& StaticType();                             \
    const ::engine::TypeInfo& Type() const override { return StaticType(); }  \
    static void Reflect(::engine::TypeBuilder<Self>& type);

template <class T>
class TypeBuilder;

class Component : public Object {
public:
    static const TypeInfo& StaticType();
    virtual const TypeInfo& Type() const { return StaticType(); }

    // Called by the content loader once all fields are set: false with `error` refuses the content
    // (a capsule of negative height, a dynamic body of zero mass). The scene is not loaded.
    virtual bool Validate(std::string& /*error*/) const { return true; }

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
};

enum HookBits : uint32_t {
    kHookAwake = 1u << 0,
    kHookOnEnable = 1u << 1,
    kHookStart = 1u << 2,
    kHookUpdate = 1u << 3,
    kHookLateUpdate = 1u << 4,
    kHookFixedUpdate = 1u << 5,
    kHookOnDisable = 1u << 6,
    kHookOnDestroy = 1u << 7,
    kHookTrigger = 1u << 8,
    kHookCollision = 1u << 9,
    kHookAppPause = 1u << 10,
};

class Behaviour : public Component {
public:
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy: the engine calls its frame hooks.
    bool isActiveAndEnabled() const { return live_; }

    // Hooks, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool) {}

    // Delayed calls of a registered method, in game seconds (time scale 0 holds them).
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float repeatRate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Routines run until their first wait at once, then as the frame resumes them. They stop when
    // this object is deactivated or destroyed.
    RoutineId StartRoutine(Routine routine) { return StartRoutine({}, std::move(routine)); }
    RoutineId StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    uint32_t HookMask() const { return hookMask_; }

private:
    friend class World;
    template <class T>
    friend class TypeBuilder;
    bool enabled_ = true;
    bool live_ = false;      // enabled and active in hierarchy
    bool listed_ = false;    // in the frame lists: live and started
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    uint32_t hookMask_ = 0;
    int32_t updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
};

}  // namespace engine
