// PhysicsModule: the engine module that runs the simulation. One per Engine; add it with
// Engine::AddModule. Each PhysicsStep(dt) it brings moved and changed components into the
// simulation, steps once by dt, writes dynamic bodies back to their Transforms and delivers trigger
// and collision events. Components that were enabled before the module existed are picked up at the
// first step or query. Part of engine/physics.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace engine {

class Collider;
namespace detail {
class PhysicsWorld;
}

struct PhysicsSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Whether queries asked with QueryTriggerInteraction::UseGlobal see triggers.
    bool queriesHitTriggers = true;
    // Queries first bring transforms moved since the last step into the simulation, so that they see
    // the world as game code left it. Off, queries see it as of the last step (and cost less).
    bool autoSyncTransforms = true;
    int solverIterations = 10;
    // A body the simulation turned non-finite: assert (debug builds), or log once and put the body
    // back at its last good pose at rest.
#ifdef NDEBUG
    bool assertOnInvalidState = false;
#else
    bool assertOnInvalidState = true;
#endif
};

class PhysicsModule final : public EngineModule {
public:
    explicit PhysicsModule(const PhysicsSettings& settings = {});
    ~PhysicsModule() override;
    PhysicsModule(const PhysicsModule&) = delete;
    PhysicsModule& operator=(const PhysicsModule&) = delete;

    // The running module, or null.
    static PhysicsModule* Current();

    void PhysicsStep(float stepSeconds) override;
    // Every body and collider follows its moved transform at once (teleported, velocities kept), so
    // that queries right after the shift see the world where it now is.
    void OriginShifted(const Vector3& shift) override;
    // Brings moved transforms and changed components into the simulation now.
    void SyncTransforms();

    const PhysicsSettings& settings() const;
    void SetGravity(const Vector3& gravity);
    void SetQueriesHitTriggers(bool value);
    void SetAutoSyncTransforms(bool value);
    void SetAssertOnInvalidState(bool value);
    void SetSolverIterations(int iterations);

    // The 32×32 layer matrix: whether colliders on layers a and b collide (and touch triggers).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // One pair of colliders that must not collide; kept while both exist, enabled or not.
    void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

    // What the simulation holds, for tests and stats.
    int ColliderCount() const;
    int BodyCount() const;
    int JointCount() const;
    int64_t StepCount() const;

    detail::PhysicsWorld& world() { return *world_; }

private:
    std::unique_ptr<detail::PhysicsWorld> world_;
};

}  // namespace engine
