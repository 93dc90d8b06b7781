// PhysicsWorld: component records, the Bullet objects built from them, the layer matrix and ignored
// pairs. Transform sync and the step live in physics_step.cpp, queries in queries.cpp, contact events
// in contact_events.cpp.
#include "engine/physics/detail/physics_world.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine::detail {

namespace {

// A fresh state in a freed slot if there is one, else in a new slot; its id is the slot index.
template <class State>
State& TakeSlot(std::deque<State>& slots, std::vector<uint32_t>& freeSlots) {
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    State& s = slots[slot];
    s = State{};
    s.id = slot;
    return s;
}

// Bodies slower than this (per second) for two seconds fall asleep.
constexpr float kSleepLinear = 0.08f;
constexpr float kSleepAngular = 0.1f;

// Bullet's world with one hook: contacts between colliders that must not touch are dropped between
// collision detection and the solver, where Bullet offers no per-shape filter of its own.
class FilteredWorld final : public btDiscreteDynamicsWorld {
public:
    FilteredWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config, PhysicsWorld* owner)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}

protected:
    void calculateSimulationIslands() override {
        owner_->FilterContacts();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }

private:
    PhysicsWorld* owner_;
};

struct LayerFilter final : btOverlapFilterCallback {
    explicit LayerFilter(const PhysicsWorld* w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->ObjectsInteract(
            PhysicsWorld::InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
            PhysicsWorld::InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
    }
    const PhysicsWorld* world;
};

// Bullet combines friction and bounce per object pair by product; we combine per collider pair by
// the materials' modes, through Bullet's global contact-added hook.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderState* c0 = PhysicsWorld::ColliderOfShape(w0);
    const ColliderState* c1 = PhysicsWorld::ColliderOfShape(w1);
    if (!c0 || !c1 || !c0->collider || !c1->collider) return false;
    const PhysicMaterial& m0 = c0->collider->material();
    const PhysicMaterial& m1 = c1->collider->material();
    cp.m_combinedFriction =
        CombineMaterialValue(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution =
        CombineMaterialValue(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    return true;
}

btEmptyShape& EmptyShape() {
    static btEmptyShape shape;
    return shape;
}

uint64_t IgnoreKey(const Collider* a, const Collider* b) {
    uint64_t x = a->HandleIndex(), y = b->HandleIndex();
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
}

// The frame whose `primary` column (0 X, 2 Z) is `axis`, with `secondary` (when not parallel) as
// close as it can be to the next column.
btMatrix3x3 BasisFromAxes(const Vector3& axis, const Vector3& secondaryHint, int primary) {
    btVector3 a = ToBt(Math::Normalized(axis));
    btVector3 s = ToBt(secondaryHint);
    s -= a * a.dot(s);
    if (s.length2() < 1e-8f) {
        btVector3 p, q;
        btPlaneSpace1(a, p, q);
        s = p;
    }
    s.normalize();
    btVector3 x, y, z;
    if (primary == 0) {  // X = twist axis, Z = swing axis
        x = a;
        z = s;
        y = z.cross(x);
    } else {  // Z = hinge axis
        z = a;
        x = s;
        y = z.cross(x);
    }
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : settings_(settings) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<FilteredWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get(), this);
    dynamics_->setGravity(ToBt(settings_.gravity));
    // Static objects never move by themselves; their boxes are updated when their transform moves.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->getSolverInfo().m_numIterations = std::max(1, settings_.solverIterations);
    filter_ = std::make_unique<LayerFilter>(this);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    for (uint32_t& row : layerMatrix_) row = ~0u;
    walkStack_.reserve(128);
    gContactAddedCallback = CombineMaterials;
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet's world must let go of every object before they are freed, and components must not
    // reach a module that is gone.
    for (JointState* j : joints_) {
        DropJoint(*j);
        j->joint->state_ = nullptr;
    }
    for (ColliderState* c : colliders_) {
        RemoveOwnObject(*c);
        c->collider->state_ = nullptr;
    }
    for (BodyState* b : bodies_) {
        RemoveBodyObject(*b);
        b->rb->state_ = nullptr;
    }
    for (auto& [key, entry] : ignores_) {
        if (Collider* a = entry.a.Get()) a->ignoreCount_ = 0;
        if (Collider* b = entry.b.Get()) b->ignoreCount_ = 0;
    }
    joints_.clear();
    colliders_.clear();
    bodies_.clear();
    jointSlots_.clear();
    colliderSlots_.clear();
    bodySlots_.clear();
    if (gContactAddedCallback == CombineMaterials) gContactAddedCallback = nullptr;
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    settings_.gravity = gravity;
    dynamics_->setGravity(ToBt(gravity));
    for (BodyState* b : bodies_)
        if (b->body) b->body->activate();
}

void PhysicsWorld::SetSolverIterations(int iterations) {
    settings_.solverIterations = std::max(1, iterations);
    dynamics_->getSolverInfo().m_numIterations = settings_.solverIterations;
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::QueueCollider(ColliderState* c) {
    structureDirty_ = true;
    if (c->queued) return;
    c->queued = true;
    dirtyColliders_.push_back(c);
}

void PhysicsWorld::QueueBody(BodyState* b) {
    structureDirty_ = true;
    if (b->queued) return;
    b->queued = true;
    dirtyBodies_.push_back(b);
}

void PhysicsWorld::QueueJoint(JointState* j) {
    structureDirty_ = true;
    if (j->queued) return;
    j->queued = true;
    dirtyJoints_.push_back(j);
}

void PhysicsWorld::AddCollider(Collider* collider) {
    if (collider->state_) return;
    ColliderState& c = TakeSlot(colliderSlots_, freeColliderSlots_);
    c.collider = collider;
    c.transform = collider->transform();
    c.layer = collider->gameObject()->layer();
    c.scale = c.transform->lossyScale();
    c.dense = static_cast<int32_t>(colliders_.size());
    colliders_.push_back(&c);
    colliderVersions_.emplace_back(c.transform, c.transform->Version());
    collider->state_ = &c;
    QueueCollider(&c);
}

void PhysicsWorld::RemoveCollider(Collider* collider, bool deliverExits) {
    ColliderState* c = collider->state_;
    if (!c) return;
    QueueExitsOf(*c, deliverExits);
    Detach(*c);
    ReleaseCollider(*c);
}

void PhysicsWorld::ReleaseCollider(ColliderState& c) {
    c.collider->state_ = nullptr;
    ColliderState* last = colliders_.back();
    colliders_[static_cast<size_t>(c.dense)] = last;
    colliderVersions_[static_cast<size_t>(c.dense)] = colliderVersions_.back();
    last->dense = c.dense;
    colliders_.pop_back();
    colliderVersions_.pop_back();
    const uint32_t id = c.id;
    c = ColliderState{};  // frees the shape; the slot's stale dirty-list entry is skipped (not queued)
    c.id = id;
    freeColliderSlots_.push_back(id);
}

void PhysicsWorld::ColliderChanged(Collider* collider, uint32_t what) {
    ColliderState* c = collider->state_;
    if (!c) return;
    if (what & kChangeShape) c->shapeDirty = true;
    if (what & kChangeRole) c->attachDirty = true;
    if (what & (kChangeShape | kChangeRole)) QueueCollider(c);
}

void PhysicsWorld::ForgetCollider(Collider* collider) {
    for (auto it = ignores_.begin(); it != ignores_.end();) {
        if (it->second.a.Get() == collider || it->second.b.Get() == collider) {
            Collider* other = it->second.a.Get() == collider ? it->second.b.Get() : it->second.a.Get();
            if (other) --other->ignoreCount_;
            it = ignores_.erase(it);
        } else {
            ++it;
        }
    }
    collider->ignoreCount_ = 0;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->state_) return;
    BodyState& b = TakeSlot(bodySlots_, freeBodySlots_);
    b.rb = rb;
    b.transform = rb->transform();
    b.dense = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&b);
    rb->state_ = &b;
    QueueBody(&b);
    // Colliders below it that were static or part of a body further up now belong to it.
    MarkSubtreeColliders(rb->gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    BodyState* b = rb->state_;
    if (!b) return;
    if (b->body) {
        // Kept on the component, so a body switched off and on again moves on as it was.
        rb->velocity_ = ToGlm(b->body->getLinearVelocity());
        rb->angularVelocity_ = ToGlm(b->body->getAngularVelocity());
    }
    DropJointsOf(*b);
    for (ColliderState* p : std::vector<ColliderState*>(b->parts)) {
        p->role = ColliderState::Role::None;
        p->body = nullptr;
        p->attachDirty = true;
        QueueCollider(p);
    }
    b->parts.clear();
    for (ColliderState* f : std::vector<ColliderState*>(b->followers)) {
        Detach(*f);
        f->attachDirty = true;
        QueueCollider(f);
    }
    RemoveBodyObject(*b);
    ReleaseBody(*b);
}

void PhysicsWorld::ReleaseBody(BodyState& b) {
    b.rb->state_ = nullptr;
    BodyState* last = bodies_.back();
    bodies_[static_cast<size_t>(b.dense)] = last;
    last->dense = b.dense;
    bodies_.pop_back();
    const uint32_t id = b.id;
    b = BodyState{};
    b.id = id;
    freeBodySlots_.push_back(id);
}

void PhysicsWorld::BodyChanged(Rigidbody* rb, uint32_t what) {
    BodyState* b = rb->state_;
    if (!b) return;
    if (what & (kChangeBodySettings | kChangeBodyKinematic)) {
        b->settingsDirty = true;
        b->massDirty = true;
    }
    QueueBody(b);
    if (what & kChangeBodyKinematic) {
        // A mesh's warning about dynamic bodies depends on it.
        for (ColliderState* f : b->followers) {
            f->attachDirty = true;
            QueueCollider(f);
        }
    }
}

btRigidBody* PhysicsWorld::Realize(Rigidbody* rb) {
    BodyState* b = rb->state_;
    if (!b) return nullptr;
    if (!b->body || b->queued) ProcessStructure();
    b = rb->state_;
    return b ? b->body.get() : nullptr;
}

void PhysicsWorld::AddJoint(Joint* joint) {
    if (joint->state_) return;
    JointState& j = TakeSlot(jointSlots_, freeJointSlots_);
    j.joint = joint;
    j.dense = static_cast<int32_t>(joints_.size());
    joints_.push_back(&j);
    joint->state_ = &j;
    QueueJoint(&j);
}

void PhysicsWorld::RemoveJoint(Joint* joint) {
    JointState* j = joint->state_;
    if (!j) return;
    DropJoint(*j);
    joint->state_ = nullptr;
    JointState* last = joints_.back();
    joints_[static_cast<size_t>(j->dense)] = last;
    last->dense = j->dense;
    joints_.pop_back();
    const uint32_t slot = j->id;
    *j = JointState{};
    j->id = slot;
    freeJointSlots_.push_back(slot);
}

void PhysicsWorld::JointChanged(Joint* joint) {
    if (JointState* j = joint->state_) QueueJoint(j);
}

btTypedConstraint* PhysicsWorld::ConstraintOf(const Joint* joint) const {
    return joint->state_ ? joint->state_->constraint.get() : nullptr;
}

Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider* collider) const {
    const ColliderState* c = collider->state_;
    if (!c) return nullptr;
    const BodyState* b =
        c->attachDirty || c->role == ColliderState::Role::None ? FindBody(collider) : c->body;
    return b ? b->rb : nullptr;
}

void PhysicsWorld::Discover() {
    discovered_ = true;
    World* w = World::CurrentOrNull();
    if (!w) return;
    std::vector<Component*> found;
    w->FindObjectsOfType(Rigidbody::StaticType(), found, false);
    for (Component* c : found)
        if (auto* rb = static_cast<Rigidbody*>(c); rb->isActiveAndEnabled() && !rb->state_) AddBody(rb);
    found.clear();
    w->FindObjectsOfType(Collider::StaticType(), found, false);
    for (Component* c : found)
        if (auto* col = static_cast<Collider*>(c); col->isActiveAndEnabled() && !col->state_)
            AddCollider(col);
    found.clear();
    w->FindObjectsOfType(Joint::StaticType(), found, false);
    for (Component* c : found)
        if (auto* j = static_cast<Joint*>(c); j->isActiveAndEnabled() && !j->state_) AddJoint(j);
}

BodyState* PhysicsWorld::FindBody(const Collider* collider) const {
    for (const Transform* t = collider->transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject()->components()) {
            if (&comp->Type() != &Rigidbody::StaticType()) continue;
            if (BodyState* b = static_cast<Rigidbody*>(comp.get())->state_) return b;
        }
    }
    return nullptr;
}

void PhysicsWorld::MarkSubtreeColliders(GameObject* root) {
    std::vector<Collider*> below;
    root->GetComponentsInChildren(below, false);
    for (Collider* col : below) {
        if (ColliderState* c = col->state_) {
            c->attachDirty = true;
            QueueCollider(c);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Building the Bullet side

void PhysicsWorld::ProcessStructure() {
    if (!discovered_) Discover();
    while (structureDirty_) {
        structureDirty_ = false;
        // Colliders first: they decide which bodies need their compound rebuilt.
        for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
            ColliderState* c = dirtyColliders_[i];
            if (!c->queued || !c->collider) continue;
            c->queued = false;
            if (c->attachDirty) {
                c->attachDirty = false;
                Detach(*c);
            }
            if (c->shapeDirty || !c->shape.shape) {
                c->shapeDirty = false;
                if (!RebuildShape(*c)) continue;
            }
            if (c->role == ColliderState::Role::None) Attach(*c);
        }
        dirtyColliders_.clear();
        bool bodyAdded = false;
        for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
            BodyState* b = dirtyBodies_[i];
            if (!b->queued || !b->rb) continue;
            b->queued = false;
            if (!b->body) {
                b->compound = std::make_unique<btCompoundShape>(false, 0);
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &EmptyShape(),
                                                              btVector3(1, 1, 1));
                b->body = std::make_unique<btRigidBody>(info);
                b->body->setUserPointer(&b->info);
                b->info.body = b;
                const btTransform pose = ToBt(b->transform->position(), b->transform->rotation());
                PlaceBody(*b->body, IsFinite(pose) ? pose : btTransform::getIdentity());
                b->body->setLinearVelocity(ToBt(b->rb->velocity_));
                b->body->setAngularVelocity(ToBt(b->rb->angularVelocity_));
                b->lastGoodPose = b->body->getWorldTransform();
                b->version = b->transform->Version();
                b->compoundDirty = b->massDirty = b->settingsDirty = true;
            }
            if (b->compoundDirty) RebuildCompound(*b);
            if (b->massDirty) UpdateMass(*b);
            if (b->settingsDirty) ApplyBodySettings(*b);
            UpdateBodyInfo(*b);
            if (!b->inWorld) {
                AddBodyObject(*b);
                bodyAdded = true;
            } else if (b->readd) {
                RemoveBodyObject(*b);
                AddBodyObject(*b);
            }
            b->readd = false;
        }
        dirtyBodies_.clear();
        if (bodyAdded)
            for (JointState* j : joints_)
                if (!j->constraint) QueueJoint(j);
        for (size_t i = 0; i < dirtyJoints_.size(); ++i) {
            JointState* j = dirtyJoints_[i];
            if (!j->queued || !j->joint) continue;
            j->queued = false;
            DropJoint(*j);
            BuildJoint(*j);
        }
        dirtyJoints_.clear();
    }
}

bool PhysicsWorld::RebuildShape(ColliderState& c) {
    std::string error;
    if (!c.collider->Validate(error)) {
        Detach(c);
        c.shape = ShapeData{};
        if (!c.failed) Log::Error(Describe(c.collider), " is left out of the simulation: ", error);
        c.failed = true;
        return false;
    }
    if (c.failed) Log::Info(Describe(c.collider), " is back in the simulation");
    c.failed = false;
    // A new Bullet shape must not replace one that objects still point at.
    const bool replace = !c.shape.shape || c.collider->shape() == ColliderShape::Mesh;
    if (replace) Detach(c);
    c.scale = c.transform->lossyScale();
    if (UpdateShape(*c.collider, c.scale, c.shape, error) == ShapeUpdate::Failed) {
        Detach(c);
        Log::Error(Describe(c.collider), " is left out of the simulation: ", error);
        c.failed = true;
        return false;
    }
    c.shape.shape->setUserPointer(&c);
    if (!replace) {
        if (c.role == ColliderState::Role::Own) {
            PlaceOwnObject(c, c.body == nullptr);
        } else if (c.role == ColliderState::Role::Part) {
            c.body->massDirty = true;
            QueueBody(c.body);
        }
    }
    return true;
}

void PhysicsWorld::Attach(ColliderState& c) {
    if (!c.shape.shape) return;
    BodyState* b = FindBody(c.collider);
    const bool mesh = c.collider->shape() == ColliderShape::Mesh;
    c.body = b;
    VersionOf(c) = c.transform->Version();
    if (c.collider->isTrigger() || mesh || !b) {
        if (mesh && b && !b->rb->isKinematic() && !c.meshWarned) {
            c.meshWarned = true;
            Log::Warning(Describe(c.collider),
                         " is a triangle mesh under a dynamic Rigidbody: it follows the object "
                         "but takes no part in the body's motion");
        }
        c.role = ColliderState::Role::Own;
        if (b) b->followers.push_back(&c);
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.shape.get());
        c.object->setUserPointer(&c.info);
        UpdateOwnInfo(c);
        PlaceOwnObject(c, false);
        AddOwnObject(c);
        if (!b) {
            ++staticsAdded_;
            stepsSinceStaticAdded_ = 0;
        }
    } else {
        c.role = ColliderState::Role::Part;
        b->parts.push_back(&c);
        c.partPose = PartPose(c, *b);
        b->compoundDirty = true;
        QueueBody(b);
    }
}

void PhysicsWorld::Detach(ColliderState& c) {
    switch (c.role) {
        case ColliderState::Role::Own:
            RemoveOwnObject(c);
            c.object.reset();
            if (c.body) std::erase(c.body->followers, &c);
            break;
        case ColliderState::Role::Part: {
            BodyState& b = *c.body;
            std::erase(b.parts, &c);
            // The compound must not keep pointing at this shape; it is rebuilt in order before use.
            if (b.compound) b.compound->removeChildShape(c.shape.shape.get());
            b.compoundDirty = true;
            QueueBody(&b);
            break;
        }
        case ColliderState::Role::None:
            break;
    }
    c.role = ColliderState::Role::None;
    c.body = nullptr;
}

void PhysicsWorld::UpdateOwnInfo(ColliderState& c) {
    ObjectInfo& i = c.info;
    i.collider = &c;
    i.body = c.body;
    i.trigger = c.collider->isTrigger();
    i.dynamic = false;
    i.layerBits = 1u << c.layer;
    i.collideMask = layerMatrix_[c.layer];
    i.ignores = c.collider->ignoreCount_ > 0;
    i.childFilter = false;
}

void PhysicsWorld::UpdateBodyInfo(BodyState& b) {
    ObjectInfo& i = b.info;
    const ObjectInfo before = i;
    i.collider = nullptr;
    i.body = &b;
    i.trigger = false;
    i.dynamic = !b.rb->isKinematic();
    i.layerBits = 0;
    i.collideMask = 0;
    i.ignores = false;
    for (const ColliderState* p : b.parts) {
        i.layerBits |= 1u << p->layer;
        i.collideMask |= layerMatrix_[p->layer];
        i.ignores = i.ignores || p->collider->ignoreCount_ > 0;
    }
    i.childFilter = b.parts.size() > 1 && (std::popcount(i.layerBits) > 1 || i.ignores);
    if (b.inWorld && (before.layerBits != i.layerBits || before.collideMask != i.collideMask ||
                      before.dynamic != i.dynamic || before.ignores != i.ignores))
        b.readd = true;
}

void PhysicsWorld::AddOwnObject(ColliderState& c) {
    if (c.inWorld || !c.object) return;
    btCollisionObject& o = *c.object;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    // Static objects sleep like Bullet's static bodies, so sleeping bodies beside them cost nothing;
    // followers stay awake to see what their body runs into.
    o.forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    dynamics_->addCollisionObject(&o, -1, -1);
    c.inWorld = true;
}

void PhysicsWorld::RemoveOwnObject(ColliderState& c) {
    if (!c.inWorld || !c.object) return;
    dynamics_->removeCollisionObject(c.object.get());
    c.inWorld = false;
}

void PhysicsWorld::AddBodyObject(BodyState& b) {
    if (b.inWorld) return;
    dynamics_->addRigidBody(b.body.get(), -1, -1);
    b.inWorld = true;
}

void PhysicsWorld::RemoveBodyObject(BodyState& b) {
    if (!b.inWorld || !b.body) return;
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::RebuildCompound(BodyState& b) {
    b.compoundDirty = false;
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Child i is parts[i]: contact points and query results name parts by child index.
    for (ColliderState* p : b.parts) compound.addChildShape(p->partPose, p->shape.shape.get());
    btCollisionShape* shape = b.parts.empty() ? static_cast<btCollisionShape*>(&EmptyShape()) : &compound;
    if (b.body->getCollisionShape() != shape) {
        // Bullet keeps a collision algorithm per pair chosen by shape type: a new type needs new pairs.
        b.body->setCollisionShape(shape);
        b.readd = b.inWorld;
    }
    b.massDirty = true;
}

void PhysicsWorld::UpdateMass(BodyState& b) {
    b.massDirty = false;
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rb;
    float mass = rb.mass_;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!rb.isKinematic_ && !b.massLogged)
            Log::Error("Rigidbody on \"", rb.gameObject()->Path(), "\": mass must be above 0, got ", mass,
                       "; simulated with mass 1");
        b.massLogged = true;
        mass = 1.0f;
    }
    const btTransform objectPose = body.getWorldTransform() * b.principal.inverse();
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(0.4f * mass, 0.4f * mass, 0.4f * mass);  // a unit sphere, for a body with no shape
    if (!b.parts.empty()) {
        btCompoundShape& compound = *b.compound;
        float total = 0.0f;
        for (const ColliderState* p : b.parts) total += p->shape.volume;
        // A body's shape may change every step (the player crouching): the scratch list is kept.
        std::vector<btScalar>& masses = massScratch_;
        masses.resize(b.parts.size());
        for (int i = 0; i < static_cast<int>(masses.size()); ++i) {
            const float v = b.parts[static_cast<size_t>(i)]->shape.volume;
            masses[i] = total > 0.0f ? mass * v / total : mass / static_cast<float>(masses.size());
            compound.updateChildTransform(i, b.parts[static_cast<size_t>(i)]->partPose, false);
        }
        compound.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        const btTransform toPrincipal = principal.inverse();
        for (int i = 0; i < static_cast<int>(masses.size()); ++i)
            compound.updateChildTransform(i, toPrincipal * b.parts[static_cast<size_t>(i)]->partPose, false);
        compound.recalculateLocalAabb();
    }
    b.principal = principal;
    if (rb.isKinematic_)
        body.setMassProps(0.0f, btVector3(0, 0, 0));
    else
        body.setMassProps(mass, inertia);
    PlaceBody(body, objectPose * principal);
    body.updateInertiaTensor();
    b.lastGoodPose = body.getWorldTransform();
    if (b.inWorld) dynamics_->updateSingleAabb(&body);
}

void PhysicsWorld::ApplyBodySettings(BodyState& b) {
    b.settingsDirty = false;
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rb;
    const bool kinematic = rb.isKinematic_;
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                      : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (flags != body.getCollisionFlags()) {
        body.setCollisionFlags(flags);
        // The world keeps separate lists for moving and static bodies.
        b.readd = b.inWorld;
        body.setInterpolationWorldTransform(body.getWorldTransform());
    }
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
        body.forceActivationState(ACTIVE_TAG);
    }
    if (rb.useGravity_ && !kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    const RigidbodyConstraints k = rb.constraints_;
    auto free = [k](RigidbodyConstraints bit) { return HasAny(k, bit) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                   free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                    free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
    b.dampingStep = -1.0f;
    if (rb.collisionDetection_ == CollisionDetectionMode::Continuous && !b.parts.empty()) {
        btVector3 mn, mx;
        b.compound->getAabb(btTransform::getIdentity(), mn, mx);
        const float half = 0.5f * (mx - mn)[(mx - mn).minAxis()];
        body.setCcdMotionThreshold(half);
        body.setCcdSweptSphereRadius(0.8f * half);
    } else {
        body.setCcdMotionThreshold(0.0f);
    }
    body.activate(true);
}

void PhysicsWorld::BuildJoint(JointState& j) {
    Joint& joint = *j.joint;
    auto* rbA = joint.GetComponent<Rigidbody>();
    if (!rbA) {
        if (!j.missingLogged)
            Log::Error(joint.Type().name, " on \"", joint.gameObject()->Path(),
                       "\" needs a Rigidbody on the same object; it joins nothing");
        j.missingLogged = true;
        return;
    }
    BodyState* a = rbA->state_;
    if (!a || !a->inWorld) return;  // built when the body is
    BodyState* b = nullptr;
    if (Rigidbody* rbB = joint.connectedBody_.Get()) {
        b = rbB->state_;
        if (!b || !b->inWorld) return;
        if (b == a) {
            if (!j.missingLogged)
                Log::Error(joint.Type().name, " on \"", joint.gameObject()->Path(),
                           "\" is connected to its own Rigidbody; it joins nothing");
            j.missingLogged = true;
            return;
        }
    }
    std::string error;
    if (!joint.Validate(error)) {
        if (!j.missingLogged)
            Log::Error(joint.Type().name, " on \"", joint.gameObject()->Path(), "\" joins nothing: ", error);
        j.missingLogged = true;
        return;
    }
    j.missingLogged = false;
    const Vector3 scale = a->transform->lossyScale();
    const bool hinge = dynamic_cast<const HingeJoint*>(&joint) != nullptr;
    const auto* character = dynamic_cast<const CharacterJoint*>(&joint);
    const btMatrix3x3 basis =
        BasisFromAxes(joint.axis_, character ? character->swingAxis() : Vector3(0, 1, 0), hinge ? 2 : 0);
    const btTransform frameInObject(basis, ToBt(joint.anchor_ * scale));
    const btTransform frameA = a->principal.inverse() * frameInObject;
    const btTransform world = a->body->getWorldTransform() * frameA;
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    btTransform frameB = bodyB.getWorldTransform().inverse() * world;
    std::unique_ptr<btTypedConstraint> constraint;
    if (hinge) {
        const auto& h = static_cast<const HingeJoint&>(joint);
        auto c = std::make_unique<btHingeConstraint>(*a->body, bodyB, frameA, frameB, false);
        if (h.useLimits()) c->setLimit(h.limits().min * Math::Deg2Rad, h.limits().max * Math::Deg2Rad);
        constraint = std::move(c);
    } else if (character) {
        // Bullet's twist limit is symmetric: turn the connected frame to the middle of the range.
        const float mid = 0.5f * (character->lowTwistLimit() + character->highTwistLimit());
        const float span = 0.5f * (character->highTwistLimit() - character->lowTwistLimit());
        frameB = frameB * btTransform(btQuaternion(btVector3(1, 0, 0), mid * Math::Deg2Rad));
        auto c = std::make_unique<btConeTwistConstraint>(*a->body, bodyB, frameA, frameB);
        c->setLimit(character->swing1Limit() * Math::Deg2Rad, character->swing2Limit() * Math::Deg2Rad,
                    span * Math::Deg2Rad);
        constraint = std::move(c);
    } else {
        return;
    }
    dynamics_->addConstraint(constraint.get(), !joint.enableCollision_);
    a->body->activate(true);
    if (b) b->body->activate(true);
    j.constraint = std::move(constraint);
    j.a = a;
    j.b = b;
}

void PhysicsWorld::DropJoint(JointState& j) {
    if (!j.constraint) return;
    dynamics_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

void PhysicsWorld::DropJointsOf(BodyState& b) {
    for (JointState* j : joints_) {
        if (j->a == &b || j->b == &b) {
            DropJoint(*j);
            QueueJoint(j);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Layers and ignore pairs

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision(", a, ", ", b, "): layers are 0..31");
        return;
    }
    const uint32_t before = layerMatrix_[a];
    if (ignore) {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    } else {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    }
    if (layerMatrix_[a] != before) RecomputeFilterMasks((1u << a) | (1u << b));
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix_[a] & (1u << b)) == 0;
}

void PhysicsWorld::RecomputeFilterMasks(uint32_t changedLayers) {
    // Bullet only asks the filter when a pair first overlaps: objects on the layers concerned are
    // put back into the world to be asked again.
    for (ColliderState* c : colliders_) {
        if (c->role != ColliderState::Role::Own || !(changedLayers & (1u << c->layer))) continue;
        UpdateOwnInfo(*c);
        if (c->inWorld) {
            RemoveOwnObject(*c);
            AddOwnObject(*c);
        }
    }
    for (BodyState* b : bodies_) {
        if (!(b->info.layerBits & changedLayers)) continue;
        b->readd = b->inWorld;
        QueueBody(b);
    }
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) {
        Log::Error("IgnoreCollision needs two different colliders");
        return;
    }
    const uint64_t key = IgnoreKey(a, b);
    auto it = ignores_.find(key);
    // A stale entry (a collider with the same handle slot that is gone) does not count.
    if (it != ignores_.end() && (it->second.a.Get() == nullptr || it->second.b.Get() == nullptr)) {
        ignores_.erase(it);
        it = ignores_.end();
    }
    const bool present = it != ignores_.end();
    if (present == ignore) return;
    if (ignore) {
        ignores_.emplace(key, IgnoreEntry{a, b});
        ++a->ignoreCount_;
        ++b->ignoreCount_;
    } else {
        ignores_.erase(it);
        --a->ignoreCount_;
        --b->ignoreCount_;
    }
    // Both sides are asked again; a pair that now must not touch loses its contacts at once.
    for (Collider* c : {a, b}) {
        ColliderState* s = c->state_;
        if (!s) continue;
        if (s->role == ColliderState::Role::Own) {
            UpdateOwnInfo(*s);
            if (s->inWorld) {
                RemoveOwnObject(*s);
                AddOwnObject(*s);
            }
        } else if (s->role == ColliderState::Role::Part) {
            s->body->readd = s->body->inWorld;
            QueueBody(s->body);
        }
    }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    if (!a || !b || a->ignoreCount_ == 0 || b->ignoreCount_ == 0) return false;
    auto it = ignores_.find(IgnoreKey(a, b));
    return it != ignores_.end() && it->second.a.Get() && it->second.b.Get();
}

bool PhysicsWorld::CollidersInteract(const ColliderState& a, const ColliderState& b) const {
    if (!(layerMatrix_[a.layer] & (1u << b.layer))) return false;
    return !GetIgnoreCollision(a.collider, b.collider);
}

bool PhysicsWorld::ObjectsInteract(const ObjectInfo* a, const ObjectInfo* b) const {
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;
    if (!a->dynamic && !b->dynamic) {
        // Contacts need a dynamic body; a trigger needs a rigidbody, kinematic or not, on one side.
        if (!a->trigger && !b->trigger) return false;
        if (!a->body && !b->body) return false;
    }
    if (!(a->collideMask & b->layerBits)) return false;
    if (a->ignores && b->ignores) {
        // Refused only when every collider pair between the two is ignored; mixed pairs are sorted
        // out contact by contact (FilterContacts).
        auto collidersOf = [](const ObjectInfo* i, const ColliderState* const*& begin, size_t& count) {
            if (i->collider) {
                begin = &i->collider;
                count = 1;
            } else {
                begin = i->body->parts.data();
                count = i->body->parts.size();
            }
        };
        const ColliderState* const* ca;
        const ColliderState* const* cb;
        size_t na, nb;
        collidersOf(a, ca, na);
        collidersOf(b, cb, nb);
        for (size_t i = 0; i < na; ++i)
            for (size_t k = 0; k < nb; ++k)
                if (!GetIgnoreCollision(ca[i]->collider, cb[k]->collider)) return true;
        return false;
    }
    return true;
}

ColliderState* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    const ObjectInfo* info = InfoOf(object);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    const BodyState* b = info->body;
    if (!b || b->parts.empty()) return nullptr;
    if (b->parts.size() == 1) return b->parts[0];
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->parts.size())
        return b->parts[static_cast<size_t>(childIndex)];
    return nullptr;
}

ColliderState* PhysicsWorld::ColliderOfShape(const btCollisionObjectWrapper* wrapper) {
    // A compound's child and a mesh carry their collider; a triangle of a mesh is a temporary shape
    // whose parent wrapper is the mesh's.
    for (const btCollisionObjectWrapper* w = wrapper; w; w = w->m_parent)
        if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<ColliderState*>(p);
    const ObjectInfo* info = InfoOf(wrapper->getCollisionObject());
    return info ? info->collider : nullptr;
}

void PhysicsWorld::FilterContacts() {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const ObjectInfo* a = InfoOf(m->getBody0());
        const ObjectInfo* b = InfoOf(m->getBody1());
        if (!a || !b || (!a->childFilter && !b->childFilter)) continue;
        for (int p = m->getNumContacts() - 1; p >= 0; --p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            const ColliderState* ca = ColliderOf(m->getBody0(), pt.m_index0);
            const ColliderState* cb = ColliderOf(m->getBody1(), pt.m_index1);
            if (!ca || !cb || !CollidersInteract(*ca, *cb)) m->removeContactPoint(p);
        }
    }
}

}  // namespace engine::detail
