// The crowd: DetourCrowd over one navigation mesh, by agent slot. It steers the agents along their
// corridors and around each other; paths are planned here in full when a destination is set, so a
// destination is followed from the frame it is given. Included by engine/nav's .cpp files only.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/nav/nav_mesh.h"

class dtCrowd;

namespace engine::detail {

struct CrowdAgentSetup {
    float radius = 0.5f;
    float height = 2.0f;
    float maxSpeed = 0.0f;
    float acceleration = 8.0f;
    int avoidance = 0;  // ObstacleAvoidanceType: 0 none, 1..4 low to high quality
};

class Crowd {
public:
    // Null when Detour cannot make a crowd over the mesh.
    static std::unique_ptr<Crowd> Create(std::shared_ptr<const NavMeshData> mesh, int maxAgents,
                                         float maxAgentRadius);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    const NavMeshData& mesh() const { return *mesh_; }
    // The mesh point nearest `p` within the half-size box `reach`.
    bool Nearest(const Vector3& p, const Vector3& reach, Vector3& onMesh) const;

    // A slot for an agent standing at `onMesh`; -1 when the crowd is full or the point is off the mesh.
    int Add(const Vector3& onMesh, const CrowdAgentSetup& setup);
    void Remove(int slot);
    void Configure(int slot, const CrowdAgentSetup& setup);

    // Plans the agent's path to the mesh point nearest `target`; false when no mesh is near it.
    // `truncated`: the path was longer than a corridor holds and ends short, at `end`.
    bool Plan(int slot, const Vector3& target, NavMeshPathStatus& status, Vector3& end, bool& truncated);
    void ClearTarget(int slot);
    bool Pending(int slot) const;
    int CorridorLength(int slot) const;

    void Update(float deltaTime);

    Vector3 Position(int slot) const;
    Vector3 Velocity(int slot) const;
    Vector3 DesiredVelocity(int slot) const;
    // The distance left along the path from the next few corners: exact when they reach its end,
    // else a lower bound.
    float Remaining(int slot, bool& exact);
    float FullRemaining(int slot) const;
    void Corners(int slot, std::vector<Vector3>& out) const;
    // Moves the agent onto the end of its path and stops it there.
    void SnapToEnd(int slot);

private:
    Crowd() = default;
    std::shared_ptr<const NavMeshData> mesh_;
    dtCrowd* crowd_ = nullptr;
};

}  // namespace engine::detail
