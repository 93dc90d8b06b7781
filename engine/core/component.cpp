// Component and Behaviour: the accessors and the calls that forward to the World.
#include "engine/core/component.h"

#include "engine/core/reflect.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Describes the two base component types and forwards a behaviour's delayed calls, routines and
// enabled changes to the current World. Component's accessors read through owner_, so they need a
// component that already belongs to an object. Each type description is built once, on first use.
const TypeInfo& Component::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        return t;
    }();
    return info;
}

const TypeInfo& Behaviour::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Behaviour";
        // This call builds the base description first if needed. Its address stays valid because
        // it is a static.
        t.base = &Component::StaticType();
        TypeBuilder<Behaviour> b(t);
        // Registered with the setter, so a write through the property takes the same path as
        // SetEnabled.
        b.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
        return t;
    }();
    return info;
}

Transform* Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view t) const { return owner_->CompareTag(t); }

void Behaviour::SetEnabled(bool value) {
    // Without a current world only the flag changes, and no hook is called from here.
    if (World* w = World::CurrentOrNull()) w->SetBehaviourEnabled(this, value);
    else enabled_ = value;
}

void Behaviour::Invoke(std::string_view method, float delay) { World::Current().Invoke(this, method, delay, 0.0f); }

void Behaviour::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
    // Behaviour::Invoke passes a rate of 0 for a single call, so 0 cannot also mean repeating.
    if (repeatRate <= 0.0f) {
        Log::Error("InvokeRepeating(\"", method, "\") needs a repeat rate above 0, got ", repeatRate);
        return;
    }
    World::Current().Invoke(this, method, delay, repeatRate);
}

void Behaviour::CancelInvoke(std::string_view method) { World::Current().CancelInvoke(this, method); }
void Behaviour::CancelInvoke() { World::Current().CancelInvoke(this, {}); }
bool Behaviour::IsInvoking(std::string_view method) const { return World::Current().IsInvoking(this, method); }
bool Behaviour::IsInvoking() const { return World::Current().IsInvoking(this, {}); }

RoutineId Behaviour::StartRoutine(std::string_view name, Routine routine) {
    return World::Current().StartRoutine(this, name, std::move(routine));
}
void Behaviour::StopRoutine(std::string_view name) {
    // StopAllRoutines passes the empty name to mean every routine, so a blank name is dropped here
    // to keep it from stopping them all.
    if (!name.empty()) World::Current().StopRoutines(this, name);
}
void Behaviour::StopRoutine(RoutineId id) { World::Current().StopRoutine(id); }
void Behaviour::StopAllRoutines() { World::Current().StopRoutines(this, {}); }
bool Behaviour::IsRoutineRunning(std::string_view name) const { return World::Current().IsRoutineRunning(this, name); }

}  // namespace engine
