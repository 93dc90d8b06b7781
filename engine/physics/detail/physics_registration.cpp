// PhysicsWorld registration: colliders, bodies and joints get a record when they are enabled and
// give it back when they go; the Bullet side follows at the next step.
#include "engine/physics/detail/physics_world.h"

#include <deque>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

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
        // A deque grows at its end without moving its elements, so the record pointers held by
        // components and by the dense lists stay valid.
        slots.emplace_back();
    }
    State& s = slots[slot];
    // A reused slot is wiped first and gets its id after, because the assignment would overwrite
    // the id.
    s = State{};
    s.id = slot;
    return s;
}

}  // namespace

// Sets structureDirty_ even when the collider is already queued; the queued flag keeps it from
// being listed twice, however many changes arrive before ProcessStructure runs.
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
    // The index is taken before the push: with three colliders listed, the new one gets 3.
    // colliders_ and colliderVersions_ share this index and must grow and shrink together.
    c.dense = static_cast<int32_t>(colliders_.size());
    colliders_.push_back(&c);
    colliderVersions_.emplace_back(c.transform, c.transform->Version());
    collider->state_ = &c;
    QueueCollider(&c);
}

void PhysicsWorld::RemoveCollider(Collider* collider, bool deliverExits) {
    ColliderState* c = collider->state_;
    if (!c) return;
    // Exits are queued while the record still has its collider and attachment; ReleaseCollider
    // wipes both.
    QueueExitsOf(*c, deliverExits);
    Detach(*c);
    ReleaseCollider(*c);
}

// Removes in constant time by moving the last entry into the gap: of five colliders, releasing
// index 1 puts the one from index 4 there and sets its dense to 1. The order of colliders_ is
// therefore not stable. Releasing the last one merely assigns it to itself before the pop.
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

// Matches through the handles, so it has to run while they still resolve to this collider. The
// partner's count is lowered with each erased entry, since GetIgnoreCollision skips the map lookup
// when either count is zero.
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
    // If no Bullet body has been made yet, the velocities stored on the component are left as they
    // are.
    if (b->body) {
        // Kept on the component, so a body switched off and on again moves on as it was.
        rb->velocity_ = ToGlm(b->body->getLinearVelocity());
        rb->angularVelocity_ = ToGlm(b->body->getAngularVelocity());
    }
    // Joints go first, while the Bullet body still exists, because a constraint holds references
    // to its bodies.
    DropJointsOf(*b);
    for (ColliderState* p : std::vector<ColliderState*>(b->parts)) {
        // The part must not keep a pointer to a record about to be reused; attachDirty has its
        // owner worked out again, which may be a body further up.
        p->role = ColliderState::Role::None;
        p->body = nullptr;
        p->attachDirty = true;
        QueueCollider(p);
    }
    b->parts.clear();
    // Looping over a copy keeps the iteration valid whatever Detach does to the list.
    for (ColliderState* f : std::vector<ColliderState*>(b->followers)) {
        Detach(*f);
        f->attachDirty = true;
        QueueCollider(f);
    }
    RemoveBodyObject(*b);
    ReleaseBody(*b);
}

// The same swap with the last entry as for colliders, but a body's transform version lives in its
// own record, so there is no second list to keep in step.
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

// Any change queues the body, but only settings and kinematic changes mark its settings and mass
// for renewal.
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

// Gives the caller a usable Bullet body now instead of at the next step. A body that exists but is
// queued is brought up to date too; ProcessStructure handles all pending work, not just this body.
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
    // The constraint is dropped before the record is unlinked and wiped.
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

// The stored body is trusted only while the attachment is up to date. Right after AddBody, for
// example, the colliders below are still marked attachDirty, so the parents are searched and the
// new body is found before the next step.
Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider* collider) const {
    const ColliderState* c = collider->state_;
    if (!c) return nullptr;
    const BodyState* b =
        c->attachDirty || c->role == ColliderState::Role::None ? FindBody(collider) : c->body;
    return b ? b->rb : nullptr;
}

void PhysicsWorld::Discover() {
    // Set before the world check, so it stays true even when there is no current world to search.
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

// The nearest registered Rigidbody wins, starting at the collider's own object. One without a
// record is passed over, so a collider beside a disabled Rigidbody goes to a registered body on a
// parent. Types are compared by identity, so a class derived from Rigidbody would not match.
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
            // Only marks the collider: one that has a nearer body is marked too, and the search
            // upward still finds that body first.
            c->attachDirty = true;
            QueueCollider(c);
        }
    }
}

}  // namespace engine::detail
