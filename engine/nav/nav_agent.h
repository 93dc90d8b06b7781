// NavMeshAgent: a character that walks the navigation mesh. Game code gives it a destination and a
// speed; the running NavModule plans the path, steers it around other agents and moves its object
// every frame. Part of engine/nav (see nav.h).
//
//   agent->speed = 6.0f;
//   agent->SetDestination(player->position());   // plans now: hasPath() is true from here on
//   if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance) ...
//
// How it behaves:
// - It is placed on the mesh where its object stands (within its radius × 2 sideways and its
//   height up or down) when it is enabled or the mesh appears. An agent too far from the mesh is
//   not on it (isOnNavMesh() false): it does not move and refuses destinations until it is warped
//   onto the mesh or its object is moved there.
// - Moving the object's transform by hand teleports the agent, which keeps its destination.
// - It slows down to stop at stoppingDistance from the end of its path (autoBraking) and then
//   holds still, keeping the path; isStopped holds it still on its path until it is cleared.
// - A frozen game (time scale 0) freezes every agent.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavModule;

// How hard an agent works to avoid other agents: more samples of possible velocities per frame.
enum class ObstacleAvoidanceType {
    NoObstacleAvoidance,
    LowQualityObstacleAvoidance,
    MedQualityObstacleAvoidance,
    GoodQualityObstacleAvoidance,
    HighQualityObstacleAvoidance,
};
template <>
struct EnumNames<ObstacleAvoidanceType> {
    static constexpr const char* names[] = {"NoObstacleAvoidance", "LowQualityObstacleAvoidance",
                                            "MedQualityObstacleAvoidance", "GoodQualityObstacleAvoidance",
                                            "HighQualityObstacleAvoidance"};
};

class NavMeshAgent final : public Behaviour {
    CS_TYPE(NavMeshAgent)
public:
    // Designer-set, and game code may change any of them at any time.
    float speed = 3.5f;             // top speed, units per second
    float angularSpeed = 120.0f;    // degrees per second, when it turns its object (updateRotation)
    float acceleration = 8.0f;      // units per second², speeding up and braking
    float stoppingDistance = 0.0f;  // stops this far from the end of its path
    bool autoBraking = true;        // brakes so as to stop at stoppingDistance, not overshoot it
    float radius = 0.5f;            // for avoidance between agents
    float height = 2.0f;
    float baseOffset = 0.0f;  // the object's origin sits this far above the mesh
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    bool updatePosition = true;  // moves the object; off, only nextPosition() moves
    bool updateRotation = true;  // turns the object toward where it goes; off, game code turns it
    bool isStopped = false;      // holds it still on its path

    // Plans a path to the mesh point nearest `target` now. False, keeping the current path, when the
    // agent is not on the mesh or no mesh is near `target`; a target it cannot reach gives a partial
    // path to the nearest point it can.
    bool SetDestination(const Vector3& target);
    // Where the current path ends (on the mesh), or where the agent stands without a path.
    Vector3 destination() const;
    void ResetPath();
    // Moves the agent to the mesh point nearest `position` at once, dropping its path. False (and
    // nothing moves) when there is no mesh near `position`.
    bool Warp(const Vector3& position);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    // On a mesh and moved by the running NavModule; looks for the scene's mesh first.
    bool isOnNavMesh();
    bool hasPath() const;
    // The crowd is planning a path again (the mesh changed under the agent); the path it has is old.
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    // Along the path to its end; 0 without a path, infinity while a path is pending.
    float remainingDistance() const;
    Vector3 velocity() const;
    // Where the path wants it to go, before avoidance and acceleration.
    Vector3 desiredVelocity() const;
    // The agent's own position: the object's once updatePosition has applied it.
    Vector3 nextPosition() const;
    // The next corner of the path (the destination on its last leg).
    Vector3 steeringTarget() const;
    // The corners from the agent to the end of its path.
    const NavMeshPath& path() const;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavModule;
    void WarnOnce(const char* what);

    NavModule* module_ = nullptr;  // set while enabled under a running module
    int crowdIndex_ = -1;          // -1: not on the mesh
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool remainingExact_ = false;
    bool truncated_ = false;   // the path was cut at the crowd's corridor length: plan on near its end
    bool warned_ = false;      // said once that it is off the mesh
    bool warnedFull_ = false;  // said once that the crowd had no room for it
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
    // In the mesh's own coordinates (NavModule::origin() away from the world's).
    Vector3 requested_{0.0f};    // the destination as asked, for planning on past a cut path
    Vector3 destination_{0.0f};  // the end of the path, on the mesh
    Vector3 simPosition_{0.0f};  // on the mesh
    float remaining_ = 0.0f;     // exact, or a lower bound far from the end
    Vector3 writtenPosition_{0.0f};
    uint64_t writtenVersion_ = ~uint64_t{0};
    // Worked out on demand, until the agent moves or gets a new path.
    mutable NavMeshPath pathCache_;
    mutable bool pathCacheValid_ = false;
    mutable float fullRemaining_ = 0.0f;
    mutable bool fullRemainingValid_ = false;
};

}  // namespace engine
