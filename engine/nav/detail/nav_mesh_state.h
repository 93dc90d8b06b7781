// What a NavMeshData holds on the Detour side: the mesh, a query object over it and the filter every
// query uses. Included by engine/nav's .cpp files only.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace engine::detail {

// Every polygon the bake makes carries this flag; the shared filter walks those.
constexpr unsigned short kWalkablePolyFlag = 1;
// Search nodes of a query; a path across a theme level visits a few hundred.
constexpr int kQueryNodes = 4096;
// Longest path, in polygons, that a query returns.
constexpr int kMaxPathPolys = 1024;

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
};

}  // namespace engine::detail
