// PhysicsModule and the Physics:: calls the game makes, which reach the running module.
#include "engine/physics/physics_module.h"

#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"
#include "engine/physics/detail/physics_world.h"
#include "engine/physics/physics.h"

namespace engine {

// Owns the physics world and publishes the module through Services().physics, where the free
// functions in Physics find it. Member calls go straight to the world; the free functions look it
// up through World() on each call and fall back to a neutral result when no module is running. The
// world is built before the module is published, and the destructor leaves the engine, destroys
// the world and then withdraws the pointer, in that order.
PhysicsModule::PhysicsModule(const PhysicsSettings& settings)
    : world_(std::make_unique<detail::PhysicsWorld>(settings)) {
    // The slot holds a single pointer. With asserts compiled out, a second module simply takes it
    // over.
    assert(!Services().physics && "only one PhysicsModule runs at a time");
    Services().physics = this;
}

PhysicsModule::~PhysicsModule() {
    // Leaves the engine before the world goes, so the engine no longer holds a module without a
    // world. There may be no current engine at this point.
    if (Engine* e = Engine::Current()) e->RemoveModule(this);
    // The explicit reset puts the world's teardown ahead of clearing the slot; left to member
    // destruction, it would run after it.
    world_.reset();
    // Clears the slot just when it still holds this module, so another one that took it over stays
    // reachable.
    if (Services().physics == this) Services().physics = nullptr;
}

// Null before a module is constructed and after it is destroyed.
PhysicsModule* PhysicsModule::Current() {
    return Services().physics;
}

void PhysicsModule::PhysicsStep(float stepSeconds) {
    world_->Step(stepSeconds);
}
// The offset is not used: the world gets the same Sync(true) as an explicit SyncTransforms call.
void PhysicsModule::OriginShifted(const Vector3&) {
    SyncTransforms();
}

void PhysicsModule::SyncTransforms() {
    world_->Sync(true);
}

const PhysicsSettings& PhysicsModule::settings() const {
    return world_->settings();
}
// Gravity and solver iterations go through setters on the world, while the boolean switches below
// are written directly into its settings. Keep to the setters when changing those two.
void PhysicsModule::SetGravity(const Vector3& gravity) {
    world_->SetGravity(gravity);
}
void PhysicsModule::SetQueriesHitTriggers(bool value) {
    world_->settings().queriesHitTriggers = value;
}
void PhysicsModule::SetAutoSyncTransforms(bool value) {
    world_->settings().autoSyncTransforms = value;
}
void PhysicsModule::SetAssertOnInvalidState(bool value) {
    world_->settings().assertOnInvalidState = value;
}
void PhysicsModule::SetSolverIterations(int iterations) {
    world_->SetSolverIterations(iterations);
}

void PhysicsModule::IgnoreLayerCollision(int a, int b, bool ignore) {
    world_->IgnoreLayerCollision(a, b, ignore);
}
bool PhysicsModule::GetIgnoreLayerCollision(int a, int b) const {
    return world_->GetIgnoreLayerCollision(a, b);
}
void PhysicsModule::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    world_->IgnoreCollision(a, b, ignore);
}
bool PhysicsModule::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    return world_->GetIgnoreCollision(a, b);
}

int PhysicsModule::ColliderCount() const {
    return world_->ColliderCount();
}
int PhysicsModule::BodyCount() const {
    return world_->BodyCount();
}
int PhysicsModule::JointCount() const {
    return world_->JointCount();
}
int64_t PhysicsModule::StepCount() const {
    return world_->StepCount();
}

// Looks the collider up through its Ref at each call, so a stored hit gives null once the collider
// is gone.
GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? c->transform() : nullptr;
}

// Includes the base types Collider and Joint beside the concrete ones. A new physics component
// needs a line here before content can name it.
void RegisterPhysicsTypes() {
    RegisterType<Collider>();
    RegisterType<BoxCollider>();
    RegisterType<SphereCollider>();
    RegisterType<CapsuleCollider>();
    RegisterType<MeshCollider>();
    RegisterType<Rigidbody>();
    RegisterType<Joint>();
    RegisterType<HingeJoint>();
    RegisterType<CharacterJoint>();
}

namespace Physics {

namespace {

// `call` is the function name for the log. Callers must handle null, and the pointer should not be
// kept, since the module that owns the world may be destroyed.
detail::PhysicsWorld* World(const char* call) {
    if (Services().physics) return &Services().physics->world();
    // One flag serves all the calls for the life of the process: if Raycast fails first and
    // CheckSphere next, Raycast alone is logged. Starting a module later does not reset it.
    static bool logged = false;
    if (!logged)
        Log::Error("Physics::", call, " was called with no PhysicsModule running; add one to the Engine");
    logged = true;
    return nullptr;
}

}  // namespace

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             int layerMask, QueryTriggerInteraction triggers) {
    auto* w = World("Raycast");
    // Without a module the call returns false and `hit` keeps what it held, so read it after a
    // true result.
    return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
    auto* w = World("Raycast");
    // Null in place of a hit asks the same world query for a yes or no.
    return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
               float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // Cleared before the lookup, so that without a module the caller gets an empty list to match
    // the 0, not hits from an earlier call.
    hits.clear();
    auto* w = World("RaycastAll");
    return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits) : 0;
}

std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                   int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    // The vector as third argument selects the overload above, so this is no recursion. A new
    // vector is made per call; repeated queries do better with the overload that reuses a buffer.
    RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
    return hits;
}

bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
              QueryTriggerInteraction triggers) {
    auto* w = World("Linecast");
    // The difference serves as an unnormalised direction and its length as the reach: from (0,0,0)
    // to (3,0,4) the direction is (3,0,4) and the distance 5, so nothing beyond `end` counts.
    return w && w->Raycast(start, end - start, glm::length(end - start), layerMask, triggers, &hit);
}

bool Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction triggers) {
    auto* w = World("Linecast");
    return w && w->Raycast(start, end - start, glm::length(end - start), layerMask, triggers, nullptr);
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    auto* w = World("SphereCast");
    return w && w->SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, &hit);
}

bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                 RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    auto* w = World("CapsuleCast");
    return w && w->CapsuleCast(point1, point2, radius, direction, maxDistance, layerMask, triggers, &hit);
}

int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask,
                  QueryTriggerInteraction triggers) {
    // Emptied first for the same reason as in RaycastAll: the results agree with the count even
    // with no module.
    results.clear();
    auto* w = World("OverlapSphere");
    return w ? w->OverlapSphere(center, radius, layerMask, triggers, &results) : 0;
}

std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                     QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    OverlapSphere(center, radius, results, layerMask, triggers);
    return results;
}

int OverlapCapsule(const Vector3& point1, const Vector3& point2, float radius,
                   std::vector<Collider*>& results, int layerMask, QueryTriggerInteraction triggers) {
    results.clear();
    auto* w = World("OverlapCapsule");
    return w ? w->OverlapCapsule(point1, point2, radius, layerMask, triggers, &results) : 0;
}

std::vector<Collider*> OverlapCapsule(const Vector3& point1, const Vector3& point2, float radius,
                                      int layerMask, QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    OverlapCapsule(point1, point2, radius, results, layerMask, triggers);
    return results;
}

bool CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    auto* w = World("CheckSphere");
    // Null results: the count is enough here, and no list is filled.
    return w && w->OverlapSphere(center, radius, layerMask, triggers, nullptr) > 0;
}

bool CheckCapsule(const Vector3& point1, const Vector3& point2, float radius, int layerMask,
                  QueryTriggerInteraction triggers) {
    auto* w = World("CheckCapsule");
    return w && w->OverlapCapsule(point1, point2, radius, layerMask, triggers, nullptr) > 0;
}

Vector3 gravity() {
    auto* w = World("gravity");
    // Without a module this gives a fixed downward 9.81, not zero, so callers cannot use the value
    // to tell whether physics is running.
    return w ? w->settings().gravity : Vector3(0.0f, -9.81f, 0.0f);
}

void SetGravity(const Vector3& gravity) {
    if (auto* w = World("SetGravity")) w->SetGravity(gravity);
}

bool queriesHitTriggers() {
    auto* w = World("queriesHitTriggers");
    // True stands in for the setting when no module is running.
    return w ? w->settings().queriesHitTriggers : true;
}

void SetQueriesHitTriggers(bool value) {
    // Affects queries made with QueryTriggerInteraction::UseGlobal; Ignore and Collide state their
    // own choice.
    if (auto* w = World("SetQueriesHitTriggers")) w->settings().queriesHitTriggers = value;
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // With no module the request is dropped, not saved for one that starts later, so set up layers
    // after constructing the module.
    if (auto* w = World("IgnoreLayerCollision")) w->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool GetIgnoreLayerCollision(int layerA, int layerB) {
    auto* w = World("GetIgnoreLayerCollision");
    // False covers both a pair that is not ignored and the lack of a module.
    return w && w->GetIgnoreLayerCollision(layerA, layerB);
}

void IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // Like the layer matrix, this is held by the running world, so pairs must be set again for a
    // new module.
    if (auto* w = World("IgnoreCollision")) w->IgnoreCollision(a, b, ignore);
}

bool GetIgnoreCollision(const Collider* a, const Collider* b) {
    auto* w = World("GetIgnoreCollision");
    return w && w->GetIgnoreCollision(a, b);
}

void SyncTransforms() {
    if (auto* w = World("SyncTransforms")) w->Sync(true);
}

}  // namespace Physics

}  // namespace engine
