// Navigation meshes: how one is baked, what a baked one answers, and the queries the game asks of
// the mesh its agents walk on. Part of engine/nav (see nav.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/nav/nav_geometry.h"

namespace engine {

namespace detail {
struct NavMeshState;
class Crowd;
}  // namespace detail

// What an agent can walk over and how finely the level is sampled. Lengths in world units, the
// slope in degrees. A finer cell costs bake time and memory with the square of the ratio.
struct NavBakeSettings {
    float agentRadius = 0.5f;      // walls are kept this far from the mesh's edge
    float agentHeight = 2.0f;      // lower ceilings are not walkable
    float agentClimb = 0.4f;       // highest step walked up or down
    float agentMaxSlope = 45.0f;   // steepest walkable slope
    float cellSize = 1.0f / 6.0f;  // horizontal sampling step
    float cellHeight = 0.1f;       // vertical sampling step
    float minRegionArea = 2.0f;    // walkable islands smaller than this (square units) are dropped

    // An empty string when the values can bake, else what is wrong with them.
    std::string Check() const;
    friend bool operator==(const NavBakeSettings&, const NavBakeSettings&) = default;
};

struct NavMeshHit {
    Vector3 position{0.0f};
    Vector3 normal{0.0f};  // Raycast: the edge's outward normal where the ray was stopped
    float distance = 0.0f;
    bool hit = false;
};

enum class NavMeshPathStatus {
    PathComplete,  // reaches the target
    PathPartial,   // ends at the reachable point nearest to the target
    PathInvalid,   // no path: an end is off the mesh
};

// A path as corners from the start to the end, both on the mesh.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    float Length() const;
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

// How far from a point a query looks for the mesh, as a half-size box. Points an agent heads for
// (a player's position, a waypoint) often sit above the floor or against a wall the mesh keeps a
// radius away from.
constexpr float kNavQueryReach = 4.0f;
constexpr float kNavQueryHeightReach = 3.0f;

// A baked navigation mesh. Immutable once built; queries answer on the main thread.
class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Bakes `geometry`; null, with `error` saying why, when nothing walkable comes out of it or the
    // settings cannot bake. No cache: see NavMeshCache for that.
    static std::shared_ptr<const NavMeshData> Bake(const NavGeometry& geometry,
                                                   const NavBakeSettings& settings,
                                                   std::string* error = nullptr);

    const NavBakeSettings& settings() const { return settings_; }
    // The hash of the geometry and settings it was baked from (the cache's key).
    uint64_t inputHash() const { return inputHash_; }
    int PolygonCount() const;
    // The walkable area's bounding box.
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;

    // The nearest point of the mesh within `maxDistance` of `source`.
    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const;
    // The shortest path over the mesh between the points nearest to `from` and `to`; true for a
    // complete or a partial path.
    bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;
    // Walks a straight line over the mesh from the point nearest to `from` toward `to`: true when
    // an edge of the mesh stops it (`hit` is where), false when it gets there (`hit` is the end).
    bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const;
    // Whether `position` stands on the mesh: over a walkable polygon and within `tolerance` of it
    // vertically.
    bool IsOnMesh(const Vector3& position, float tolerance = 0.5f) const;

private:
    friend class NavMeshCache;
    friend class detail::Crowd;
    detail::NavMeshState& state() const { return *state_; }
    NavMeshData();
    // Builds the mesh from the bytes of a bake (or of a cache file); null and `error` when they are
    // not a mesh this build can read.
    static std::shared_ptr<const NavMeshData> FromPayload(const std::vector<unsigned char>& payload,
                                                          const NavBakeSettings& settings, uint64_t inputHash,
                                                          std::string* error);

    std::unique_ptr<detail::NavMeshState> state_;
    NavBakeSettings settings_;
    uint64_t inputHash_ = 0;
};

// The hash a bake of this geometry with these settings is cached by.
uint64_t NavInputHash(const NavGeometry& geometry, const NavBakeSettings& settings);

// Queries on the mesh the running NavModule's agents walk on (see NavModule), in world coordinates
// (a NavMeshData answers in those it was baked in, which differ once the world's origin has been
// shifted); all false while there is none.
namespace NavMesh {
bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance);
bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);
bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit);
bool IsOnMesh(const Vector3& position, float tolerance = 0.5f);
// The mesh agents walk on, baking the scene's NavMeshSurface first if it has not baked yet.
const NavMeshData* Current();
}  // namespace NavMesh

}  // namespace engine
