// Physics: colliders, rigid bodies and joints, scene queries, the layer matrix, triggers and
// contacts, on Bullet 3 (kept out of every public header).
//
//   Engine engine;  PhysicsModule physics;  engine.AddModule(&physics);
//   RegisterPhysicsTypes();   // content can then name the component types
//   RaycastHit hit;
//   if (Physics::Raycast(eye, forward, hit, 100.0f, bulletMask)) hit.collider->...
//
// Layers are GameObject::layer() (0..31); a mask has bit n set for layer n. Queries see colliders as
// game code left them this frame (see PhysicsSettings::autoSyncTransforms) and do not allocate once
// their result buffers have grown. Distances are world units, angles degrees.
//
// Events: after each step, OnTriggerEnter/Stay/Exit and OnCollisionEnter/Stay/Exit reach the
// behaviours on each collider's object and on its rigidbody's object, once per collider pair. A
// collider switched off, deactivated or destroyed ends its pairs at once (the other side gets its
// exit then). Triggers need a Rigidbody, kinematic or not, on one side; collisions a dynamic one. A
// trigger under a Rigidbody follows the body's object, so its events may lag the body by a step.
// Layer matrix and ignored pairs hold collider by collider, also between the parts of one body.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/rigidbody.h"

namespace engine {

enum class QueryTriggerInteraction {
    UseGlobal,  // as PhysicsSettings::queriesHitTriggers says
    Ignore,
    Collide,
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};   // the surface normal at the point
    float distance = 0.0f;  // from the origin; for a sweep, how far the shape travelled
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the collider's body, null for a static collider
    int triangleIndex = -1;    // a mesh collider's triangle, else -1
    // The hit collider's object and transform (null once it is gone).
    GameObject* gameObject() const;
    Transform* transform() const;
};

// Registers every physics component type with the type registry.
void RegisterPhysicsTypes();

namespace Physics {

constexpr int kAllLayers = -1;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Rays: `direction` need not be unit length. The first hit along the ray, if any.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
             int layerMask = kAllLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
             int layerMask = kAllLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// Every hit along the ray, nearest first; `hits` is cleared and refilled. Returns the count.
int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
               float maxDistance = kInfinity, int layerMask = kAllLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                   float maxDistance = kInfinity, int layerMask = kAllLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = kAllLayers,
              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Linecast(const Vector3& start, const Vector3& end, int layerMask = kAllLayers,
              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Sweeps: the first collider the moving shape touches. Colliders the shape already overlaps where it
// starts are not reported (use an overlap test for those).
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = kInfinity, int layerMask = kAllLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// A capsule given by the centres of its two end spheres.
bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                 RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Overlaps: every collider touching or inside the shape, each once; `results` is cleared and
// refilled. Returns the count.
int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results,
                  int layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
int OverlapCapsule(const Vector3& point1, const Vector3& point2, float radius,
                   std::vector<Collider*>& results, int layerMask = kAllLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapCapsule(const Vector3& point1, const Vector3& point2, float radius,
                                      int layerMask = kAllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool CheckSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool CheckCapsule(const Vector3& point1, const Vector3& point2, float radius, int layerMask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// The running module's settings and layer matrix (see PhysicsModule).
Vector3 gravity();
void SetGravity(const Vector3& gravity);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool value);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
bool GetIgnoreCollision(const Collider* a, const Collider* b);
void SyncTransforms();

}  // namespace Physics

}  // namespace engine
