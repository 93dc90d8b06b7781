// PhysicsWorld: building the Bullet objects from the component records, lazily before a step or a
// query, so components may come and go in any order in between.
#include "engine/physics/detail/physics_world.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine::detail {

namespace {

// Bodies slower than this (per second) for two seconds fall asleep.
constexpr float kSleepLinear = 0.08f;
// In radians, so about 5.7 degrees per second.
constexpr float kSleepAngular = 0.1f;

// One shape shared by all bodies that have no solid parts, since a Bullet body needs some shape.
// It must not be given data that belongs to a single body.
btEmptyShape& EmptyShape() {
    static btEmptyShape shape;
    return shape;
}

// The frame whose `primary` column (0 X, 2 Z) is `axis`, with `secondary` (when not parallel) as
// close as it can be to the next column.
btMatrix3x3 BasisFromAxes(const Vector3& axis, const Vector3& secondaryHint, int primary) {
    // The axis is kept exactly and only the hint gives way. For axis (1, 0, 0) and hint (1, 1, 0),
    // removing the part along the axis leaves (0, 1, 0).
    btVector3 a = ToBt(Math::Normalized(axis));
    btVector3 s = ToBt(secondaryHint);
    s -= a * a.dot(s);
    // The hint is parallel to the axis or nearly so, and normalizing what is left would divide by
    // almost zero. Any perpendicular direction will do instead.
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
        // Taking y as z cross x keeps the frame right-handed, as a rotation matrix has to be.
        y = z.cross(x);
    } else {  // Z = hinge axis
        z = a;
        x = s;
        y = z.cross(x);
    }
    // btMatrix3x3 takes its numbers row by row, so they are interleaved here to make x, y and z
    // the columns.
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

}  // namespace

// Brings Bullet in line with the components in a fixed order: colliders, then bodies, then joints.
// Colliders mark the bodies they join or leave, and a joint can be built only once its bodies are
// in the world.
void PhysicsWorld::ProcessStructure() {
    if (!discovered_) Discover();
    // The flag is cleared before the work, so a change marked during a pass leads to another one.
    while (structureDirty_) {
        structureDirty_ = false;
        // Colliders first: they decide which bodies need their compound rebuilt.
        for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
            // These lists are walked by index because the work may append to them. Clearing
            // `queued` on the first visit means an entry listed twice is handled once.
            ColliderState* c = dirtyColliders_[i];
            if (!c->queued || !c->collider) continue;
            c->queued = false;
            if (c->attachDirty) {
                c->attachDirty = false;
                // Detaching resets the role to None, which makes the collider go through Attach
                // again below.
                Detach(*c);
            }
            if (c->shapeDirty || !c->shape.shape) {
                c->shapeDirty = false;
                // A collider that fails here stays detached until something queues it again.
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
                // The false turns off the compound's own bounding-box tree, so its children can be
                // moved without keeping one up to date.
                b->compound = std::make_unique<btCompoundShape>(false, 0);
                // Mass, inertia and shape are placeholders that the steps below replace. There is
                // no motion state, so poses are passed to and from the body directly.
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &EmptyShape(),
                                                              btVector3(1, 1, 1));
                b->body = std::make_unique<btRigidBody>(info);
                b->body->setUserPointer(&b->info);
                b->info.body = b;
                const btTransform pose = ToBt(b->transform->position(), b->transform->rotation());
                // A pose with a NaN or infinity is not handed to Bullet; the body starts at the
                // identity instead.
                PlaceBody(*b->body, IsFinite(pose) ? pose : btTransform::getIdentity());
                b->body->setLinearVelocity(ToBt(b->rb->velocity_));
                b->body->setAngularVelocity(ToBt(b->rb->angularVelocity_));
                b->lastGoodPose = b->body->getWorldTransform();
                b->version = b->transform->Version();
                b->compoundDirty = b->massDirty = b->settingsDirty = true;
            }
            // The order matters: a rebuilt compound marks the mass as dirty, and the settings read
            // the compound's box, which the mass step moves. UpdateBodyInfo and ApplyBodySettings
            // may also ask for a re-add, so that comes last.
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
        // A joint whose body wasn't there yet was given up without a message, so each one still
        // lacking a constraint gets another try.
        if (bodyAdded)
            for (JointState* j : joints_)
                if (!j->constraint) QueueJoint(j);
        for (size_t i = 0; i < dirtyJoints_.size(); ++i) {
            JointState* j = dirtyJoints_[i];
            if (!j->queued || !j->joint) continue;
            j->queued = false;
            // A queued joint is rebuilt from scratch, because its frames depend on the present
            // poses, scale and principal axes.
            DropJoint(*j);
            BuildJoint(*j);
        }
        dirtyJoints_.clear();
    }
}

// Returns false if the collider is left out. `failed` keeps a collider that stays invalid from
// logging the same error on each attempt, and lets the return be reported once.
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
    // Lets code that holds only the Bullet shape find its way back to this record.
    c.shape.shape->setUserPointer(&c);
    if (!replace) {
        if (c.role == ColliderState::Role::Own) {
            PlaceOwnObject(c, c.body == nullptr);
        } else if (c.role == ColliderState::Role::Part) {
            // The compound still points at the same shape, so its child list stands. The volume
            // may have changed, though, and with it the mass split, centre of mass and bounds,
            // which UpdateMass works out again.
            c.body->massDirty = true;
            QueueBody(c.body);
        }
    }
    return true;
}

// Gives the collider one of two roles: Own, with a Bullet object for itself, or Part, as a child
// of its body's compound. It expects role None, so an attached collider has to go through Detach
// first.
void PhysicsWorld::Attach(ColliderState& c) {
    if (!c.shape.shape) return;
    BodyState* b = FindBody(c.collider);
    const bool mesh = c.collider->shape() == ColliderShape::Mesh;
    c.body = b;
    VersionOf(c) = c.transform->Version();
    // A trigger under a body can't be a compound child, since the flag that turns off contact
    // response applies to a whole Bullet object and would affect the solid parts too.
    if (c.collider->isTrigger() || mesh || !b) {
        if (mesh && b && !b->rb->isKinematic() && !c.meshWarned) {
            c.meshWarned = true;
            Log::Warning(Describe(c.collider),
                         " is a triangle mesh under a dynamic Rigidbody: it follows the object "
                         "but takes no part in the body's motion");
        }
        c.role = ColliderState::Role::Own;
        // The body keeps a list of its followers, and Detach takes the collider out of it again.
        if (b) b->followers.push_back(&c);
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.shape.get());
        c.object->setUserPointer(&c.info);
        UpdateOwnInfo(c);
        // Pose, flags and info are set before the object enters the world, so its first broadphase
        // box is already in the right place.
        PlaceOwnObject(c, false);
        AddOwnObject(c);
        if (!b) {
            ++staticsAdded_;
            stepsSinceStaticAdded_ = 0;
        }
    } else {
        c.role = ColliderState::Role::Part;
        b->parts.push_back(&c);
        // Only the pose relative to the body is worked out here. The child itself is added by
        // RebuildCompound, which runs in the body pass after the colliders.
        c.partPose = PartPose(c, *b);
        b->compoundDirty = true;
        QueueBody(b);
    }
}

// Undoes either role and may be called on a collider that has none. It must run before the shape
// is freed or replaced, as the world or the compound still points at it until then.
void PhysicsWorld::Detach(ColliderState& c) {
    switch (c.role) {
        case ColliderState::Role::Own:
            // The world holds a plain pointer to the object, so it has to let go before the object
            // is destroyed.
            RemoveOwnObject(c);
            c.object.reset();
            if (c.body) std::erase(c.body->followers, &c);
            break;
        case ColliderState::Role::Part: {
            BodyState& b = *c.body;
            std::erase(b.parts, &c);
            // The compound must not keep pointing at this shape; it is rebuilt in order before use.
            if (b.compound) b.compound->removeChildShape(c.shape.shape.get());
            // The children no longer match `parts` by index, so the body must be rebuilt before
            // the next step or query.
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

// Gathers the filtering facts in the record the Bullet object points to. It has to be run again
// when the layer, trigger flag or ignore count changes.
void PhysicsWorld::UpdateOwnInfo(ColliderState& c) {
    ObjectInfo& i = c.info;
    i.collider = &c;
    i.body = c.body;
    i.trigger = c.collider->isTrigger();
    i.dynamic = false;
    // Layer 3 gives bit value 8, and the mask is that layer's row of the matrix. The layer must be
    // from 0 to 31 for the shift to be defined.
    i.layerBits = 1u << c.layer;
    i.collideMask = layerMatrix_[c.layer];
    i.ignores = c.collider->ignoreCount_ > 0;
    i.childFilter = false;
}

// Merges the layers and masks of all parts, as Bullet sees the body as one object. The merged
// values can allow pairs that a single part would not.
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
    // Parts need checking one by one only when they can differ. Two parts on layer 2 give bits 4,
    // a count of 1; on layers 2 and 5 they give 36, a count of 2, and the check is turned on. A
    // lone part is described exactly by the merged values.
    i.childFilter = b.parts.size() > 1 && (std::popcount(i.layerBits) > 1 || i.ignores);
    // Bullet keeps the overlapping pairs it has already accepted. Taking the body out and adding
    // it again makes them be judged by the new values.
    if (b.inWorld && (before.layerBits != i.layerBits || before.collideMask != i.collideMask ||
                      before.dynamic != i.dynamic || before.ignores != i.ignores))
        b.readd = true;
}

void PhysicsWorld::AddOwnObject(ColliderState& c) {
    if (c.inWorld || !c.object) return;
    btCollisionObject& o = *c.object;
    // This flag makes Bullet call the contact-added callback for new contact points on the object.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    // Static objects sleep like Bullet's static bodies, so sleeping bodies beside them cost nothing;
    // followers stay awake to see what their body runs into.
    o.forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // A group and mask with all bits set pass Bullet's own group test for every pair, so the layer
    // matrix plays no part at this point.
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
    // Bullet files the body as moving or static at this moment, by its flags. That is why mass and
    // settings are applied first, and why a change of kind needs a re-add.
    dynamics_->addRigidBody(b.body.get(), -1, -1);
    b.inWorld = true;
}

// Takes the body out of the world but keeps the object, so ProcessStructure can add it straight
// back.
void PhysicsWorld::RemoveBodyObject(BodyState& b) {
    if (!b.inWorld || !b.body) return;
    dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::RebuildCompound(BodyState& b) {
    b.compoundDirty = false;
    btCompoundShape& compound = *b.compound;
    // Removing from the end means no other child has to be moved into the gap.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Child i is parts[i]: contact points and query results name parts by child index.
    for (ColliderState* p : b.parts) compound.addChildShape(p->partPose, p->shape.shape.get());
    // A body without parts gets the shared empty shape rather than a compound with no children.
    btCollisionShape* shape = b.parts.empty() ? static_cast<btCollisionShape*>(&EmptyShape()) : &compound;
    if (b.body->getCollisionShape() != shape) {
        // Bullet keeps a collision algorithm per pair chosen by shape type: a new type needs new pairs.
        b.body->setCollisionShape(shape);
        b.readd = b.inWorld;
    }
    // The children were just added at their poses relative to the object, while the body's frame
    // sits on its principal axes. UpdateMass has to shift them before the compound is used.
    b.massDirty = true;
}

// Bullet wants a body's origin at its centre of mass and its axes along the principal axes of
// inertia. This finds that frame, stores it as `principal`, and moves the body and its children in
// opposite ways so that no shape moves in the world.
void PhysicsWorld::UpdateMass(BodyState& b) {
    b.massDirty = false;
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rb;
    float mass = rb.mass_;
    // Written as a negation so that a NaN fails it as well; infinity is caught by the second test.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!rb.isKinematic_ && !b.massLogged)
            Log::Error("Rigidbody on \"", rb.gameObject()->Path(), "\": mass must be above 0, got ", mass,
                       "; simulated with mass 1");
        b.massLogged = true;
        mass = 1.0f;
    }
    // The object's pose has to be recovered with the old principal frame, before a new one is
    // stored below.
    const btTransform objectPose = body.getWorldTransform() * b.principal.inverse();
    btTransform principal = btTransform::getIdentity();
    // This is 2/5 of mass times radius squared, with radius 1.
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
            // Mass is shared out by volume: mass 10 over volumes 1 and 3 gives 2.5 and 7.5. If the
            // total volume is 0, the parts get equal shares and nothing is divided by zero.
            masses[i] = total > 0.0f ? mass * v / total : mass / static_cast<float>(masses.size());
            // The children may still be shifted by the previous principal frame, so they go back
            // to their plain poses before the new one is computed from them.
            compound.updateChildTransform(i, b.parts[static_cast<size_t>(i)]->partPose, false);
        }
        compound.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        const btTransform toPrincipal = principal.inverse();
        // Moves each child by the inverse of the frame the body is about to take on, so the two
        // cancel out. The box is recalculated once after the loop and not for each child.
        for (int i = 0; i < static_cast<int>(masses.size()); ++i)
            compound.updateChildTransform(i, toPrincipal * b.parts[static_cast<size_t>(i)]->partPose, false);
        compound.recalculateLocalAabb();
    }
    b.principal = principal;
    // Zero mass is how Bullet marks a body that forces can't move. setMassProps also sets or
    // clears the static flag to match.
    if (rb.isKinematic_)
        body.setMassProps(0.0f, btVector3(0, 0, 0));
    else
        body.setMassProps(mass, inertia);
    // With the centre of mass at (0, 1, 0) in an unrotated object at (5, 0, 0), the body is placed
    // at (5, 1, 0).
    PlaceBody(body, objectPose * principal);
    // The world-space inertia depends on the body's rotation, which the new principal frame may
    // have changed.
    body.updateInertiaTensor();
    b.lastGoodPose = body.getWorldTransform();
    if (b.inWorld) dynamics_->updateSingleAabb(&body);
}

// Copies the Rigidbody's settings to the Bullet body. It must follow RebuildCompound and
// UpdateMass, because the sweep size below is taken from the finished compound.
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
        // Bullet works out a kinematic body's velocity from the change since this stored pose.
        // Without the reset, an old pose would show up as a sudden burst of speed.
        body.setInterpolationWorldTransform(body.getWorldTransform());
    }
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
        // Only the state that the kinematic branch sets is undone here, so a body that has become
        // dynamic can fall asleep again.
        body.forceActivationState(ACTIVE_TAG);
    }
    if (rb.useGravity_ && !kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        // Zero gravity alone would not last: addRigidBody gives a dynamic body the world's gravity
        // unless this flag is set.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    const RigidbodyConstraints k = rb.constraints_;
    // A frozen axis gets factor 0, which cancels forces and impulses along it; a free one gets 1.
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
        // Half the thinnest side of the compound's box: a box of 2 by 1 by 0.5 gives 0.25 and a
        // swept sphere of radius 0.2. Bullet sweeps the body only when it moves farther than this
        // threshold in one step.
        const float half = 0.5f * (mx - mn)[(mx - mn).minAxis()];
        body.setCcdMotionThreshold(half);
        body.setCcdSweptSphereRadius(0.8f * half);
    } else {
        body.setCcdMotionThreshold(0.0f);
    }
    // A sleeping body would not react to the new settings until something else woke it.
    body.activate(true);
}

// Builds the constraint if everything it needs is there. A body that isn't in the world yet is no
// error and the joint is tried again later; a wrong setup is logged once, until the joint passes
// all checks.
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
    // Stays null when no body is connected, and the joint then holds on to Bullet's fixed body,
    // that is, to the world.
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
    // Bullet's hinge turns about the Z axis of its frame and its cone-twist constraint twists
    // about X, which decides the column that receives the joint's axis.
    const btMatrix3x3 basis =
        BasisFromAxes(joint.axis_, character ? character->swingAxis() : Vector3(0, 1, 0), hinge ? 2 : 0);
    // Bullet bodies carry no scale, so it goes into the anchor: an anchor of (0, 0.5, 0) on an
    // object scaled by 2 lies 1 unit up.
    const btTransform frameInObject(basis, ToBt(joint.anchor_ * scale));
    // Constraint frames are relative to the Bullet body, whose frame differs from the object's by
    // `principal`.
    const btTransform frameA = a->principal.inverse() * frameInObject;
    const btTransform world = a->body->getWorldTransform() * frameA;
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    // Expresses the same world frame relative to the other body, so the two frames coincide now
    // and the present pose becomes the joint's zero angle.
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
        // Limits of -20 and 70 degrees give a middle of 25 and a span of 45, and 45 to each side
        // of 25 covers the same range.
        const float span = 0.5f * (character->highTwistLimit() - character->lowTwistLimit());
        frameB = frameB * btTransform(btQuaternion(btVector3(1, 0, 0), mid * Math::Deg2Rad));
        auto c = std::make_unique<btConeTwistConstraint>(*a->body, bodyB, frameA, frameB);
        c->setLimit(character->swing1Limit() * Math::Deg2Rad, character->swing2Limit() * Math::Deg2Rad,
                    span * Math::Deg2Rad);
        constraint = std::move(c);
    } else {
        // Joints of other types get no constraint.
        return;
    }
    // The second argument turns off collisions between the two joined bodies.
    dynamics_->addConstraint(constraint.get(), !joint.enableCollision_);
    a->body->activate(true);
    if (b) b->body->activate(true);
    // The record owns the constraint while the world only points at it. `a` and `b` are set
    // together with it, so DropJointsOf finds just the joints that are built.
    j.constraint = std::move(constraint);
    j.a = a;
    j.b = b;
}

// The world must let go of the constraint before it is freed. A joint without one is left as it
// is.
void PhysicsWorld::DropJoint(JointState& j) {
    if (!j.constraint) return;
    dynamics_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Call it before a body's Bullet object goes away, since the constraints refer to it directly.
// Each dropped joint is queued again and looks up its bodies afresh in BuildJoint, where it waits
// if one is gone.
void PhysicsWorld::DropJointsOf(BodyState& b) {
    for (JointState* j : joints_) {
        if (j->a == &b || j->b == &b) {
            DropJoint(*j);
            QueueJoint(j);
        }
    }
}

}  // namespace engine::detail
