// PhysicsWorld: the physics module's insides on Bullet. It keeps one record per registered
// component, builds the Bullet objects from them lazily (so components may come and go in any order
// between steps), follows their Transforms, steps the simulation, writes bodies back, filters
// contacts by layer and ignore pair, and turns touching pairs into trigger and collision events.
//
// Bullet objects and what they stand for:
//   a Rigidbody            -> one btRigidBody whose compound shape holds the body's solid colliders
//                             (on its object and on children without a Rigidbody of their own)
//   a static collider      -> its own static btCollisionObject
//   a trigger, or a mesh   -> its own btCollisionObject (no contact response for triggers); under a
//                             Rigidbody it follows the body's object
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/shapes.h"
#include "engine/physics/physics.h"

namespace engine::detail {

struct BodyState;
struct ColliderState;
struct JointState;
class PhysicsWorld;

// What a Bullet collision object stands for: its user pointer.
struct ObjectInfo {
    ColliderState* collider = nullptr;  // an object of one collider (static, trigger or mesh)
    BodyState* body = nullptr;          // the rigidbody it is or moves with, if any
    uint32_t layerBits = 0;             // layers of its colliders
    uint32_t collideMask = 0;           // layers those collide with
    bool trigger = false;
    bool dynamic = false;      // moved by the solver
    bool ignores = false;      // some collider of it is in an ignore pair
    bool childFilter = false;  // contacts need filtering collider by collider
};

struct ColliderState {
    enum class Role : uint8_t { None, Own, Part };

    Collider* collider = nullptr;  // null while the slot is free
    uint32_t id = 0;               // slot index, stable while registered; pair keys use it
    Transform* transform = nullptr;
    int layer = 0;
    Vector3 scale{1.0f};
    ShapeData shape;
    Role role = Role::None;
    BodyState* body = nullptr;                          // the body it belongs to (Part) or follows (Own)
    btTransform partPose = btTransform::getIdentity();  // Part: in the body object's frame
    std::unique_ptr<btCollisionObject> object;          // Own
    ObjectInfo info;                                    // Own
    bool inWorld = false;
    bool shapeDirty = true;
    bool attachDirty = true;
    bool queued = false;  // in the dirty list
    bool failed = false;  // its values make no shape (logged once)
    bool meshWarned = false;
    bool nanLogged = false;
    uint32_t queryStamp = 0;
    int32_t dense = -1;  // index in PhysicsWorld::colliders_ and colliderVersions_
};

struct BodyState {
    Rigidbody* rb = nullptr;
    uint32_t id = 0;
    Transform* transform = nullptr;
    uint64_t version = UINT64_MAX;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    ObjectInfo info;
    std::vector<ColliderState*> parts;                   // solid colliders, in compound order
    std::vector<ColliderState*> followers;               // triggers and meshes moving with the body
    btTransform principal = btTransform::getIdentity();  // object frame -> centre of mass frame
    bool inWorld = false;
    bool compoundDirty = true;  // parts changed: rebuild the compound
    bool massDirty = true;      // sizes or part poses changed: mass distribution
    bool settingsDirty = true;  // mass, drag, flags, constraints
    bool readd = false;         // broadphase filtering changed
    bool queued = false;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition{0.0f};
    Quaternion moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    btVector3 preStepVelocity{0, 0, 0};
    btTransform lastGoodPose = btTransform::getIdentity();
    float dampingStep = -1.0f;  // step length the Bullet damping was worked out for
    bool nanLogged = false;
    bool massLogged = false;
    int32_t dense = -1;
};

struct JointState {
    Joint* joint = nullptr;
    uint32_t id = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool dirty = true;
    bool queued = false;
    bool missingLogged = false;
    int32_t dense = -1;
};

// Places a body with no speed coming of it: Bullet would work a kinematic body's velocity out from
// the jump.
inline void PlaceBody(btRigidBody& body, const btTransform& t) {
    body.setCenterOfMassTransform(t);
    body.setInterpolationWorldTransform(t);
}

// "BoxCollider on "Level/Crate"", for log lines.
inline std::string Describe(const Collider* c) {
    return c->Type().name + " on \"" + c->gameObject()->Path() + "\"";
}

// Dirty flags components pass when they change.
enum ChangeBits : uint32_t {
    kChangeShape = 1u << 0,  // a dimension or the mesh
    kChangeRole = 1u << 1,   // trigger flag
    kChangeBodySettings = 1u << 2,
    kChangeBodyKinematic = 1u << 3,
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    PhysicsSettings& settings() { return settings_; }
    void SetGravity(const Vector3& gravity);
    void SetSolverIterations(int iterations);

    // Components.
    void AddCollider(Collider* collider);
    // `deliverExits` false while the collider is being destroyed: its pairs end without events.
    void RemoveCollider(Collider* collider, bool deliverExits = true);
    void ColliderChanged(Collider* collider, uint32_t what);
    void ForgetCollider(Collider* collider);  // destroyed: drop its ignore pairs
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void BodyChanged(Rigidbody* rb, uint32_t what);
    // The Bullet body of a registered Rigidbody, built now if it was still pending.
    btRigidBody* Realize(Rigidbody* rb);
    void AddJoint(Joint* joint);
    void RemoveJoint(Joint* joint);
    void JointChanged(Joint* joint);
    Rigidbody* AttachedRigidbody(const Collider* collider) const;
    // Body frame -> object pose, for Rigidbody's getters.
    void BodyPose(const BodyState& b, Vector3& position, Quaternion& rotation) const;
    void Teleport(BodyState& b, const Vector3& position, const Quaternion& rotation);
    btTypedConstraint* ConstraintOf(const Joint* joint) const;

    // Frame work.
    void Step(float dt);
    // Structure (new and changed components) always; moved transforms when `transforms` is set.
    void Sync(bool transforms, bool layers = false);
    void SyncForQuery() { Sync(settings_.autoSyncTransforms); }

    // Layers and ignore pairs.
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;
    bool CollidersInteract(const ColliderState& a, const ColliderState& b) const;
    bool ObjectsInteract(const ObjectInfo* a, const ObjectInfo* b) const;

    // Queries (queries.cpp).
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                   QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    int mask, QueryTriggerInteraction triggers, RaycastHit* hit);
    bool CapsuleCast(const Vector3& p1, const Vector3& p2, float radius, const Vector3& direction,
                     float maxDistance, int mask, QueryTriggerInteraction triggers, RaycastHit* hit);
    int OverlapSphere(const Vector3& center, float radius, int mask, QueryTriggerInteraction triggers,
                      std::vector<Collider*>* results);
    int OverlapCapsule(const Vector3& p1, const Vector3& p2, float radius, int mask,
                       QueryTriggerInteraction triggers, std::vector<Collider*>* results);
    bool Sweep(const btConvexShape& shape, const btQuaternion& rotation, const Vector3& start,
               const Vector3& unit, float length, int mask, QueryTriggerInteraction triggers,
               RaycastHit* hit);
    int Overlap(const btConvexShape& shape, const btTransform& pose, int mask,
                QueryTriggerInteraction triggers, std::vector<Collider*>* results);

    // Which collider a Bullet object (and child or triangle index) stands for.
    static ObjectInfo* InfoOf(const btCollisionObject* object) {
        return static_cast<ObjectInfo*>(object->getUserPointer());
    }
    static ColliderState* ColliderOf(const btCollisionObject* object, int childIndex);
    static ColliderState* ColliderOfShape(const btCollisionObjectWrapper* wrapper);

    // Called by the Bullet world between collision detection and the solver.
    void FilterContacts();

    int ColliderCount() const { return static_cast<int>(colliders_.size()); }
    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    int JointCount() const { return static_cast<int>(joints_.size()); }
    int64_t StepCount() const { return stepCount_; }
    btDiscreteDynamicsWorld& bullet() { return *dynamics_; }

private:
    // Structure.
    void Discover();
    void ProcessStructure();
    void QueueCollider(ColliderState* c);
    void QueueBody(BodyState* b);
    void QueueJoint(JointState* j);
    BodyState* FindBody(const Collider* collider) const;
    void Detach(ColliderState& c);
    void Attach(ColliderState& c);
    bool RebuildShape(ColliderState& c);
    void RebuildCompound(BodyState& b);
    void UpdateMass(BodyState& b);
    void ApplyBodySettings(BodyState& b);
    void UpdateBodyInfo(BodyState& b);
    void UpdateOwnInfo(ColliderState& c);
    void AddOwnObject(ColliderState& c);
    void RemoveOwnObject(ColliderState& c);
    void AddBodyObject(BodyState& b);
    void RemoveBodyObject(BodyState& b);
    void BuildJoint(JointState& j);
    void DropJoint(JointState& j);
    void DropJointsOf(BodyState& b);
    void ReleaseCollider(ColliderState& c);
    void ReleaseBody(BodyState& b);
    void MarkSubtreeColliders(GameObject* root);
    void RecomputeFilterMasks(uint32_t changedLayers);

    // Transforms.
    uint64_t& VersionOf(const ColliderState& c) {
        return colliderVersions_[static_cast<size_t>(c.dense)].second;
    }
    void ScanTransforms(bool layers);
    void SyncCollider(ColliderState& c, bool layers);
    void SyncBody(BodyState& b);
    btTransform ColliderWorldPose(const ColliderState& c) const;
    btTransform PartPose(const ColliderState& c, const BodyState& b) const;
    void PlaceOwnObject(ColliderState& c, bool wakeNeighbours);
    void WakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
    void PrepareBodiesForStep(float dt);
    void WriteBack();
    bool InvalidState(const std::string& message);
    void ResetBody(BodyState& b, const char* why);

    // Events (contact_events.cpp).
    void GatherContacts();
    void DiffPairs();
    void QueueExitsOf(const ColliderState& c, bool deliver);
    void DispatchEvents();
    void Deliver(size_t eventIndex);

public:
    // Event records, public for the dispatch helpers in contact_events.cpp.
    struct TouchPoint {
        uint64_t key;
        Collider* a;  // the pair's lower-id collider
        Collider* b;
        btVector3 pointOnA, pointOnB, normalOnB;
        float distance;
        float impulse;
    };
    struct Pair {
        uint64_t key;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        bool trigger;
        uint32_t firstPoint, pointCount;
    };
    enum class EventKind : uint8_t { Enter, Stay, Exit };  // indexes the hook tables in Deliver
    struct Event {
        EventKind kind;
        bool trigger;
        uint64_t key;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        uint32_t firstPoint, pointCount;  // into points_, Enter and Stay only
        Vector3 velocityA, velocityB;
    };

private:
    PhysicsSettings settings_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::deque<ColliderState> colliderSlots_;
    std::vector<uint32_t> freeColliderSlots_;
    std::vector<ColliderState*> colliders_;  // registered
    // Each registered collider's transform and the version last brought into the simulation, packed
    // together: every query with auto-sync walks this list.
    std::vector<std::pair<const Transform*, uint64_t>> colliderVersions_;
    std::deque<BodyState> bodySlots_;
    std::vector<uint32_t> freeBodySlots_;
    std::vector<BodyState*> bodies_;
    std::deque<JointState> jointSlots_;
    std::vector<uint32_t> freeJointSlots_;
    std::vector<JointState*> joints_;

    std::vector<ColliderState*> dirtyColliders_;
    std::vector<BodyState*> dirtyBodies_;
    std::vector<JointState*> dirtyJoints_;
    bool discovered_ = false;
    bool structureDirty_ = true;

    uint32_t layerMatrix_[32];  // bit b of row a: layers a and b collide
    struct IgnoreEntry {
        Ref<Collider> a, b;
    };
    std::unordered_map<uint64_t, IgnoreEntry> ignores_;  // by the two handle indices

    std::vector<btScalar> massScratch_;
    std::vector<std::pair<int, BodyState*>> depthScratch_;
    uint64_t scannedTransformVersion_ = UINT64_MAX;  // Transform::GlobalVersion() at the last scan
    // Static colliders added since the broadphase trees were last rebuilt, and the steps since the
    // last one came (Bullet moves an unmoving object into its static tree after two steps).
    int staticsAdded_ = 0;
    int stepsSinceStaticAdded_ = 0;
    uint32_t queryStamp_ = 0;
    std::vector<std::pair<const btDbvtNode*, float>> walkStack_;  // queries' tree walk
    int64_t stepCount_ = 0;
    bool invalidLogged_ = false;

    // Events.
    std::vector<TouchPoint> points_;
    std::vector<Pair> pairs_;  // touching after the last step, by key
    std::vector<Pair> newPairs_;
    std::vector<Event> events_;
    size_t nextEvent_ = 0;
    bool dispatching_ = false;
    std::vector<Ref<Behaviour>> receivers_;
    Collision collisionScratch_;  // events are never delivered from inside a delivery
};

}  // namespace engine::detail
