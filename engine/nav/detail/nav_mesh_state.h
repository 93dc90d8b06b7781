// What a NavMeshData holds on the Detour side: the mesh, a query object over it and the filter every
// query uses. Included by engine/nav's .cpp files only.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/math/math.h"

namespace engine::detail {

// Every polygon the bake makes carries this flag; the shared filter walks those.
constexpr unsigned short kWalkablePolyFlag = 1;
// Search nodes of a query; a path across a theme level visits a few hundred.
constexpr int kQueryNodes = 4096;
// Longest path, in polygons, that a query returns.
constexpr int kMaxPathPolys = 1024;
// Longest straight path, in corners, that a query returns.
constexpr int kMaxCorners = 256;

// Detour takes and gives points as float[3].
inline const float* F(const Vector3& v) {
    return &v.x;
}
inline Vector3 V(const float* f) {
    return {f[0], f[1], f[2]};
}

struct NavMeshState {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    std::vector<dtPolyRef> pathScratch;  // query scratch, kept to avoid allocating per query
    std::vector<float> cornerScratch;

    ~NavMeshState() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // The polygon nearest to `pos` within the half-size box `extents`, and the point on it.
    dtPolyRef Nearest(const float* pos, const float* extents, float* nearest, bool* over = nullptr) const {
        dtPolyRef ref = 0;
        bool overPoly = false;
        if (dtStatusFailed(query->findNearestPoly(pos, extents, &filter, &ref, nearest, &overPoly))) return 0;
        if (over) *over = overPoly;
        return ref;
    }
    // The first `count` corners a straight-path query left in cornerScratch.
    void CopyCorners(int count, std::vector<Vector3>& out) const {
        out.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out[static_cast<size_t>(i)] = V(&cornerScratch[3 * static_cast<size_t>(i)]);
    }
};

}  // namespace engine::detail
