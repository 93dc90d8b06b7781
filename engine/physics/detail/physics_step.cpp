// PhysicsWorld, the step: moved transforms brought into the simulation, one Bullet step, dynamic
// bodies written back to their Transforms (parents first), and bodies the step made non-finite put
// back where they last were good.
#include <algorithm>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/physics_world.h"

namespace engine::detail {

namespace {

// Static colliders added together that make it worth rebuilding the broadphase trees.
constexpr int kStaticsPerTreeRebuild = 32;

int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

bool SamePose(const btTransform& a, const btTransform& b) {
    // Finer than this, a part has not moved: rounding in the world matrices is not a move.
    const float kPos = 1e-4f, kRot = 1e-4f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kPos * kPos) return false;
    const btMatrix3x3& ma = a.getBasis();
    const btMatrix3x3& mb = b.getBasis();
    for (int i = 0; i < 3; ++i)
        if ((ma[i] - mb[i]).length2() > kRot * kRot) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Transforms

btTransform PhysicsWorld::ColliderWorldPose(const ColliderState& c) const {
    const Vector3 p = c.transform->TransformPoint(c.collider->center());
    return ToBt(p, c.transform->rotation());
}

btTransform PhysicsWorld::PartPose(const ColliderState& c, const BodyState& b) const {
    if (c.transform == b.transform)
        return btTransform(btQuaternion::getIdentity(), ToBt(c.collider->center() * c.scale));
    const Vector3 bodyPos = b.transform->position();
    const Quaternion bodyRot = b.transform->rotation();
    const Quaternion inv = glm::inverse(bodyRot);
    const Vector3 p = inv * (c.transform->TransformPoint(c.collider->center()) - bodyPos);
    return ToBt(p, glm::normalize(inv * c.transform->rotation()));
}

void PhysicsWorld::PlaceOwnObject(ColliderState& c, bool wakeNeighbours) {
    if (!c.object) return;
    const btTransform pose = ColliderWorldPose(c);
    if (!IsFinite(pose)) {
        if (!c.nanLogged)
            InvalidState(Describe(c.collider) + " has a non-finite transform; it stays where it was");
        c.nanLogged = true;
        return;
    }
    btVector3 oldMin, oldMax;
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), oldMin, oldMax);
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    if (!c.inWorld) return;
    dynamics_->updateSingleAabb(c.object.get());
    if (wakeNeighbours) {
        btVector3 mn, mx;
        c.object->getCollisionShape()->getAabb(pose, mn, mx);
        mn.setMin(oldMin);
        mx.setMax(oldMax);
        WakeAround(mn, mx);
    }
}

void PhysicsWorld::WakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    // A moved static collider does not wake what sleeps on it by itself.
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (btRigidBody* rb = btRigidBody::upcast(o);
                rb && !rb->isStaticOrKinematicObject() && !rb->isActive())
                rb->activate(true);
            return true;
        }
    } waker;
    broadphase_->aabbTest(aabbMin, aabbMax, waker);
}

void PhysicsWorld::SyncBody(BodyState& b) {
    const uint64_t v = b.transform->Version();
    if (v == b.version) return;
    b.version = v;
    const Vector3 p = b.transform->position();
    const Quaternion q = b.transform->rotation();
    if (!IsFinite(p) || !IsFinite(q)) {
        ResetBody(b, "its transform was set to a non-finite pose");
        return;
    }
    // Moving the transform teleports the body: no velocity comes of it, kinematic or not.
    const btTransform t = ToBt(p, q) * b.principal;
    PlaceBody(*b.body, t);
    b.body->activate(true);
    b.lastGoodPose = t;
    if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
}

void PhysicsWorld::SyncCollider(ColliderState& c, bool layers) {
    if (layers) {
        const int layer = c.collider->gameObject()->layer();
        if (layer != c.layer) {
            c.layer = layer;
            if (c.role == ColliderState::Role::Own) {
                UpdateOwnInfo(c);
                if (c.inWorld) {
                    RemoveOwnObject(c);
                    AddOwnObject(c);
                }
            } else if (c.role == ColliderState::Role::Part) {
                QueueBody(c.body);  // UpdateBodyInfo puts it back into the world
            }
        }
    }
    uint64_t& stored = VersionOf(c);
    const uint64_t v = c.transform->Version();
    if (v == stored) return;
    stored = v;
    if (c.role == ColliderState::Role::None) return;  // queued or left out
    // A new parent may put the collider under another body, or under none.
    if (FindBody(c.collider) != c.body) {
        c.attachDirty = true;
        QueueCollider(&c);
        return;
    }
    const Vector3 scale = c.transform->lossyScale();
    if (scale != c.scale) {
        c.shapeDirty = true;
        QueueCollider(&c);
    }
    if (c.role == ColliderState::Role::Own) {
        PlaceOwnObject(c, c.body == nullptr);
    } else {
        const btTransform pose = PartPose(c, *c.body);
        if (!SamePose(pose, c.partPose)) {
            c.partPose = pose;
            c.body->massDirty = true;
            QueueBody(c.body);
        }
    }
}

void PhysicsWorld::ScanTransforms(bool layers) {
    for (BodyState* b : bodies_)
        if (b->inWorld) SyncBody(*b);
    // Most colliders never move: the list is read straight through, and only a changed one (or, in
    // the step, any one for its layer) is looked at further.
    const size_t n = colliders_.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& [transform, version] = colliderVersions_[i];
        if (layers || transform->Version() != version) SyncCollider(*colliders_[i], layers);
    }
}

void PhysicsWorld::Sync(bool transforms, bool layers) {
    ProcessStructure();
    if (!transforms) return;
    // Layers are read in the step only; between steps the scan can be skipped while no transform
    // anywhere has changed since the last one.
    if (!layers && Transform::GlobalVersion() == scannedTransformVersion_) return;
    ScanTransforms(layers);
    if (structureDirty_) ProcessStructure();
    scannedTransformVersion_ = Transform::GlobalVersion();
}

void PhysicsWorld::BodyPose(const BodyState& b, Vector3& position, Quaternion& rotation) const {
    const btTransform t = b.body->getWorldTransform() * b.principal.inverse();
    position = ToGlm(t.getOrigin());
    rotation = glm::normalize(ToGlm(t.getRotation()));
}

void PhysicsWorld::Teleport(BodyState& b, const Vector3& position, const Quaternion& rotation) {
    const btTransform t = ToBt(position, rotation) * b.principal;
    PlaceBody(*b.body, t);
    b.body->activate(true);
    b.lastGoodPose = t;
    if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
    b.transform->SetPositionAndRotation(position, rotation);
    b.version = b.transform->Version();
}

// ---------------------------------------------------------------------------------------------
// The step

bool PhysicsWorld::InvalidState(const std::string& message) {
    Log::Error(message);
    assert(!settings_.assertOnInvalidState && "the physics state became non-finite; see the log line above");
    return false;
}

void PhysicsWorld::ResetBody(BodyState& b, const char* why) {
    if (!b.nanLogged)
        InvalidState("Rigidbody on \"" + b.rb->gameObject()->Path() + "\": " + why +
                     "; put back at its last good pose, at rest");
    b.nanLogged = true;
    btRigidBody& body = *b.body;
    PlaceBody(body, b.lastGoodPose);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    // Its contacts hold the bad step's impulses, which would warm-start the solver into the same state.
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getBody0() == &body || m->getBody1() == &body) m->clearManifold();
    }
    if (b.inWorld) dynamics_->updateSingleAabb(&body);
    const btTransform t = b.lastGoodPose * b.principal.inverse();
    Transform* transform = b.transform;
    transform->SetPositionAndRotation(ToGlm(t.getOrigin()), glm::normalize(ToGlm(t.getRotation())));
    b.version = transform->Version();
    for (ColliderState* p : b.parts) VersionOf(*p) = p->transform->Version();
}

void PhysicsWorld::PrepareBodiesForStep(float dt) {
    for (BodyState* b : bodies_) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        const Rigidbody& rb = *b->rb;
        if (b->hasMovePosition || b->hasMoveRotation) {
            Vector3 p;
            Quaternion q;
            BodyPose(*b, p, q);
            if (b->hasMovePosition) p = b->movePosition;
            if (b->hasMoveRotation) q = b->moveRotation;
            const btTransform t = ToBt(p, q) * b->principal;
            if (rb.isKinematic_) {
                // Only the target is set: Bullet works the body's velocity out from where it was, and
                // what rides on it is carried by friction.
                body.setWorldTransform(t);
            } else {
                PlaceBody(body, t);
                body.activate(true);
            }
            b->lastGoodPose = t;
        }
        if (!rb.isKinematic_ && b->dampingStep != dt) {
            // Bullet damps by (1 - d)^dt per step; we want a division by (1 + drag × dt).
            auto damping = [dt](float drag) {
                return drag > 0.0f ? 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt) : 0.0f;
            };
            body.setDamping(damping(rb.drag_), damping(rb.angularDrag_));
            b->dampingStep = dt;
        }
        b->preStepVelocity = body.getLinearVelocity();
    }
}

void PhysicsWorld::WriteBack() {
    depthScratch_.clear();
    for (BodyState* b : bodies_) {
        if (!b->inWorld) continue;
        btRigidBody& body = *b->body;
        const bool moved = b->hasMovePosition || b->hasMoveRotation;
        b->hasMovePosition = b->hasMoveRotation = false;
        if (b->rb->isKinematic_ ? !moved : !body.isActive()) continue;
        if (!IsFinite(body.getWorldTransform()) || !IsFinite(body.getLinearVelocity()) ||
            !IsFinite(body.getAngularVelocity())) {
            ResetBody(*b, "the simulation made its pose or velocity non-finite");
            continue;
        }
        const float maxSpin = b->rb->maxAngularVelocity_;
        const btVector3 w = body.getAngularVelocity();
        if (maxSpin >= 0.0f && w.length2() > maxSpin * maxSpin)
            body.setAngularVelocity(w * (maxSpin / w.length()));
        depthScratch_.emplace_back(Depth(b->transform), b);
    }
    // Parents first, so a child's world pose is set against where its parent now is.
    std::sort(depthScratch_.begin(), depthScratch_.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->dense < y.second->dense;
    });
    for (auto& [depth, b] : depthScratch_) {
        Vector3 p;
        Quaternion q;
        BodyPose(*b, p, q);
        b->transform->SetPositionAndRotation(p, q);
        b->lastGoodPose = b->body->getWorldTransform();
    }
    // Only now are all written transforms final; none of these moves counts as a change by the game.
    for (auto& [depth, b] : depthScratch_) {
        b->version = b->transform->Version();
        for (ColliderState* part : b->parts) VersionOf(*part) = part->transform->Version();
        for (ColliderState* f : b->followers) {
            PlaceOwnObject(*f, false);
            VersionOf(*f) = f->transform->Version();
        }
    }
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Sync(true, true);
    PrepareBodiesForStep(dt);
    dynamics_->stepSimulation(dt, 0, dt);
    ++stepCount_;
    // Bullet's trees grow leaf by leaf; a level loaded at once is worth one rebuild from the top, so
    // rays through it visit few branches. It waits until the new colliders have settled into the
    // static tree.
    if (staticsAdded_ >= kStaticsPerTreeRebuild && ++stepsSinceStaticAdded_ > 2) {
        broadphase_->optimize();
        staticsAdded_ = 0;
    }
    WriteBack();
    GatherContacts();
    DiffPairs();
    DispatchEvents();
}

}  // namespace engine::detail
