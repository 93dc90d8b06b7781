// PhysicsWorld: component records, the Bullet objects built from them, the layer matrix and ignored
// pairs. This file holds the world's life; registration is in physics_registration.cpp, building the
// Bullet side in physics_build.cpp, layers and ignore pairs in physics_layers.cpp, transform sync and
// the step in physics_step.cpp, queries in queries.cpp, contact events in contact_events.cpp.
#include "engine/physics/detail/physics_world.h"

#include <algorithm>

namespace engine::detail {

namespace {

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

}  // namespace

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

}  // namespace engine::detail
