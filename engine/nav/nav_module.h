// NavModule: the engine module that owns the navigation mesh agents walk on and moves them. One per
// Engine; add it with Engine::AddModule. In the animation phase of every frame it steps the crowd
// by the scaled frame time (nothing moves while the game is frozen) and writes the agents' places to
// their transforms, before late updates. Part of engine/nav (see nav.h).
//
//   engine::NavModule nav({.cacheDirectory = engine::DefaultNavCacheDirectory(),
//                          .geometry = engine::MakePhysicsNavGeometrySource()});
//   engine.AddModule(&nav);
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavMeshAgent;
class NavMeshSurface;
namespace detail {
class Crowd;
}

struct NavSettings {
    // Where baked meshes are kept between runs; empty keeps them in memory only.
    std::filesystem::path cacheDirectory;
    // Where a NavMeshSurface gathers the level's triangles from.
    std::shared_ptr<NavGeometrySource> geometry;
    // Agents moved at once; more are left off the mesh (one log line each).
    int maxAgents = 128;
    // The largest agent radius avoidance plans for.
    float maxAgentRadius = 2.0f;
};

class NavModule final : public EngineModule {
public:
    explicit NavModule(NavSettings settings = {});
    ~NavModule() override;
    NavModule(const NavModule&) = delete;
    NavModule& operator=(const NavModule&) = delete;

    // The running module, or null.
    static NavModule* Current();

    void Animate(float deltaTime) override;
    // The mesh stays as it was baked and is placed at `origin()` in the world: every query, agent
    // position and path corner is converted on the way in and out, so agents keep their paths.
    void OriginShifted(const Vector3& shift) override;
    // Where the mesh's own origin lies in the world: zero until the world is shifted.
    Vector3 origin() const { return origin_; }

    // The mesh agents walk on. Without one, a NavMeshSurface of the loaded scenes bakes first; null
    // when there is none to bake or its bake failed.
    const NavMeshData* mesh();
    std::shared_ptr<const NavMeshData> sharedMesh() { return mesh() ? mesh_ : nullptr; }
    // Bakes `geometry` (through the cache, in the file of `cacheKey`) and makes the result the mesh
    // agents walk on. A failed bake leaves the current mesh in place.
    NavBakeReport Bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                       std::string_view cacheKey = "navmesh");
    // Makes `mesh` the one agents walk on (null: none); every agent is placed on it anew.
    void SetMesh(std::shared_ptr<const NavMeshData> mesh);

    NavMeshCache& cache() { return cache_; }
    NavGeometrySource* geometrySource() const { return geometry_.get(); }
    void SetGeometrySource(std::shared_ptr<NavGeometrySource> source) { geometry_ = std::move(source); }

    // Enabled agents, and those of them on the mesh.
    int AgentCount() const { return static_cast<int>(agents_.size()); }
    int AgentsOnMesh() const;

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;

    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    void SetMeshFrom(std::shared_ptr<const NavMeshData> mesh, NavMeshSurface* owner);
    bool BakeSurface(NavMeshSurface& surface);
    void SurfaceDisabled(NavMeshSurface* surface);
    NavMeshSurface* FindSurface() const;

    // Agent work, called by NavMeshAgent.
    bool Place(NavMeshAgent& agent, const Vector3& objectPosition);
    void Unplace(NavMeshAgent& agent);
    bool PlanPath(NavMeshAgent& agent, const Vector3& target) { return PlanOnMesh(agent, target - origin_); }
    bool PlanOnMesh(NavMeshAgent& agent, const Vector3& meshTarget);
    void ClearPath(NavMeshAgent& agent);
    void WriteTransform(NavMeshAgent& agent, float deltaTime);
    void UpdateRemaining(NavMeshAgent& agent);
    float FullRemaining(const NavMeshAgent& agent) const;
    void Corners(const NavMeshAgent& agent, NavMeshPath& out) const;
    bool PathPending(const NavMeshAgent& agent) const;
    Vector3 CrowdVelocity(const NavMeshAgent& agent, bool desired) const;
    void PushParams(NavMeshAgent& agent);

    NavSettings settings_;
    NavMeshCache cache_;
    std::shared_ptr<NavGeometrySource> geometry_;
    std::shared_ptr<const NavMeshData> mesh_;
    Vector3 origin_{0.0f};
    Ref<NavMeshSurface> meshOwner_;  // the surface the mesh was baked for, if any
    std::unique_ptr<detail::Crowd> crowd_;
    std::vector<NavMeshAgent*> agents_;  // enabled agents, in the order they were enabled
    int64_t searchedFrame_ = -1;         // a surface is looked for at most once a frame
};

}  // namespace engine
