// Navigation geometry: the triangles a navigation mesh is baked from, and the sources that gather
// them from a scene. Part of engine/nav (see nav.h).
//
// The bake reads triangles only and does not care about their winding: a floor is walkable
// whichever way its triangles face, so content from any tool bakes the same.
#pragma once

#include <vector>

#include "engine/math/math.h"

namespace engine {

class GameObject;

// A triangle soup in world space: three indices into `vertices` per triangle.
struct NavGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;

    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    bool empty() const { return indices.empty(); }
    void Clear();

    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    // A box of `size` around `center`, both in the local space that `localToWorld` places.
    void AddBox(const Matrix4& localToWorld, const Vector3& center, const Vector3& size);
    // An axis-aligned box in world space (level blocks, tests).
    void AddBox(const Vector3& center, const Vector3& size) { AddBox(Matrix4(1.0f), center, size); }
    // A flat rectangle at height `y` from (minX, minZ) to (maxX, maxZ).
    void AddQuad(float minX, float minZ, float maxX, float maxZ, float y);
    // A faceted sphere: close enough for a bake whose cells are a fraction of a unit.
    void AddSphere(const Vector3& center, float radius);
    // A capsule given by the centres of its two end spheres.
    void AddCapsule(const Vector3& a, const Vector3& b, float radius);
    // A mesh in local space, placed by `localToWorld`; triangles whose indices fall outside
    // `vertices` are skipped.
    void AddMesh(const Matrix4& localToWorld, const std::vector<Vector3>& meshVertices,
                 const std::vector<int>& meshTriangles);
    void Append(const NavGeometry& other);
};

// What a bake asks its source for.
struct NavGatherRequest {
    int layerMask = -1;  // bit n: objects on layer n take part
    // Only these objects and everything below them; empty: the whole of the loaded scenes.
    std::vector<GameObject*> roots;
};

// Whether `object` is part of the level as it loads: active, or about to be once its scene's roots
// have all been activated (its own flag and every parent's are on), and not being destroyed.
bool IsInLoadedLevel(const GameObject& object);

// Where the level's triangles come from. The physics colliders' source lives in engine_nav_physics
// (physics_geometry_source.h); TriangleGeometrySource serves fixed triangles to tests and tools.
class NavGeometrySource {
public:
    virtual ~NavGeometrySource() = default;
    // Appends the triangles the request covers to `out`.
    virtual void Gather(const NavGatherRequest& request, NavGeometry& out) = 0;
};

// Serves the same triangles to every request.
class TriangleGeometrySource final : public NavGeometrySource {
public:
    TriangleGeometrySource() = default;
    explicit TriangleGeometrySource(NavGeometry geometry) : geometry(std::move(geometry)) {}
    void Gather(const NavGatherRequest&, NavGeometry& out) override { out.Append(geometry); }

    NavGeometry geometry;
};

}  // namespace engine
