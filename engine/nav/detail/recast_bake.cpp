// The Recast pipeline: rasterise the level into voxels, keep what an agent can stand on, carve it
// into regions and polygons, and pack the result as Detour tiles.
//
// The level is cut into square tiles baked on worker threads: the cost of a bake grows with the
// number of cells, and a theme level at the usual cell size has half a million of them. Tiles also
// keep every tile's vertex count inside Detour's 16-bit limit however large a level gets. Each tile
// is baked from the same input in the same way whichever thread takes it, so a bake is the same
// bytes on every run and machine.
#include "engine/nav/detail/recast_bake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/nav/detail/nav_mesh_state.h"

namespace engine::detail {

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are passed to Recast as packed floats");

// Most cells on a side of a tile; the level is split into equal tiles no larger. Smaller tiles
// spread better over threads but add border cells (walkableRadius + 3 on each side) and polygons
// along their seams.
constexpr int kMaxTileCells = 192;
// Beyond this many cells a bake takes minutes: the cell size is too fine for the level.
constexpr long long kMaxCells = 8192LL * 8192LL;
constexpr unsigned kMaxThreads = 8;

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

struct Input {
    const NavGeometry& geometry;
    const NavBakeSettings& settings;
    rcConfig base;  // the whole level's grid; each tile narrows it
    std::vector<unsigned char> areas;
    std::vector<float> triBounds;  // minX, minZ, maxX, maxZ per triangle
    int tilesX = 0, tilesZ = 0;
    int tileCellsX = 0, tileCellsZ = 0;
};

struct TileResult {
    std::vector<unsigned char> data;  // Detour tile bytes; empty for a tile with nothing walkable
    int polygons = 0;
    std::string error;
};

// Walkable by slope alone, whichever way the triangle faces.
void MarkWalkable(Input& in) {
    const NavGeometry& g = in.geometry;
    const float minUp = std::cos(in.settings.agentMaxSlope * Math::Deg2Rad);
    const int count = g.TriangleCount();
    in.areas.assign(static_cast<size_t>(count), RC_NULL_AREA);
    in.triBounds.resize(4 * static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        const Vector3& a = g.vertices[static_cast<size_t>(g.indices[3 * t])];
        const Vector3& b = g.vertices[static_cast<size_t>(g.indices[3 * t + 1])];
        const Vector3& c = g.vertices[static_cast<size_t>(g.indices[3 * t + 2])];
        const Vector3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len > 1e-12f && std::fabs(n.y) / len > minUp) in.areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
        float* box = &in.triBounds[4 * static_cast<size_t>(t)];
        box[0] = std::min({a.x, b.x, c.x});
        box[1] = std::min({a.z, b.z, c.z});
        box[2] = std::max({a.x, b.x, c.x});
        box[3] = std::max({a.z, b.z, c.z});
    }
}

TileResult BakeTile(const Input& in, int tx, int tz) {
    TileResult out;
    const NavGeometry& g = in.geometry;
    rcConfig cfg = in.base;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = in.tileCellsX + 2 * cfg.borderSize;
    cfg.height = in.tileCellsZ + 2 * cfg.borderSize;
    const float tileX = static_cast<float>(in.tileCellsX) * cfg.cs,
                tileZ = static_cast<float>(in.tileCellsZ) * cfg.cs;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = in.base.bmin[0] + static_cast<float>(tx) * tileX - pad;
    cfg.bmin[2] = in.base.bmin[2] + static_cast<float>(tz) * tileZ - pad;
    cfg.bmax[0] = in.base.bmin[0] + static_cast<float>(tx + 1) * tileX + pad;
    cfg.bmax[2] = in.base.bmin[2] + static_cast<float>(tz + 1) * tileZ + pad;

    // The triangles reaching into this tile (border included).
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (int t = 0; t < g.TriangleCount(); ++t) {
        const float* box = &in.triBounds[4 * static_cast<size_t>(t)];
        if (box[2] < cfg.bmin[0] || box[0] > cfg.bmax[0] || box[3] < cfg.bmin[2] || box[1] > cfg.bmax[2])
            continue;
        tris.insert(tris.end(), g.indices.begin() + 3 * t, g.indices.begin() + 3 * t + 3);
        areas.push_back(in.areas[static_cast<size_t>(t)]);
    }
    if (tris.empty()) return out;

    rcContext ctx(false);
    const auto* verts = reinterpret_cast<const float*>(g.vertices.data());
    const int nverts = static_cast<int>(g.vertices.size());
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), static_cast<int>(areas.size()),
                              *solid, cfg.walkableClimb)) {
        out.error = "Recast could not rasterise the level (out of memory?)";
        return out;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        out.error = "Recast could not build the compact heightfield";
        return out;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out.error = "Recast could not build the walkable regions";
        return out;
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    RecastPtr<rcPolyMeshDetail> detailMesh(rcAllocPolyMeshDetail());
    if (!contours || !poly || !detailMesh ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours,
                         RC_CONTOUR_TESS_WALL_EDGES) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly) ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *detailMesh)) {
        out.error = "Recast could not build the polygons";
        return out;
    }
    if (poly->npolys == 0) return out;
    if (poly->nverts >= 0xffff) {
        out.error = "a tile has too many vertices: use a larger cellSize";
        return out;
    }
    for (int i = 0; i < poly->npolys; ++i)
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkablePolyFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detailMesh->meshes;
    params.detailVerts = detailMesh->verts;
    params.detailVertsCount = detailMesh->nverts;
    params.detailTris = detailMesh->tris;
    params.detailTriCount = detailMesh->ntris;
    params.walkableHeight = in.settings.agentHeight;
    params.walkableRadius = in.settings.agentRadius;
    params.walkableClimb = in.settings.agentClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        out.error = "Detour could not pack a tile";
        return out;
    }
    out.data.assign(data, data + size);
    out.polygons = poly->npolys;
    dtFree(data);
    return out;
}

void Append(std::vector<unsigned char>& out, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + size);
}

int NextPow2Bits(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

bool BakePayload(const NavGeometry& geometry, const NavBakeSettings& s, std::vector<unsigned char>& payload,
                 std::string& error) {
    payload.clear();
    if (geometry.empty()) {
        error = "there is no geometry to bake";
        return false;
    }
    for (int i : geometry.indices) {
        if (i < 0 || static_cast<size_t>(i) >= geometry.vertices.size()) {
            error = "a triangle names vertex " + std::to_string(i) + " of " +
                    std::to_string(geometry.vertices.size());
            return false;
        }
    }

    Input in{geometry, s, {}, {}, {}};
    rcConfig& cfg = in.base;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    // A hair over a whole number of cells rounds down, so 0.5 / (1/6) erodes 3 cells and not 4.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize - 1e-3f));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(reinterpret_cast<const float*>(geometry.vertices.data()),
                 static_cast<int>(geometry.vertices.size()), cfg.bmin, cfg.bmax);
    // Lower the grid by a hair under one cell: Recast rounds a flat floor's top up to the next cell,
    // so a floor on a cell boundary (any floor a whole number of cells above the level's lowest point)
    // would float a whole cell above its geometry; now it sits on it.
    cfg.bmin[1] -= cfg.ch * 0.99f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.width = std::max(cfg.width, 1);  // a level with no extent along one axis still has a row of cells
    cfg.height = std::max(cfg.height, 1);
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        error = "the level is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells at cell size " + std::to_string(s.cellSize) + ": use a larger cellSize";
        return false;
    }
    in.tilesX = (cfg.width + kMaxTileCells - 1) / kMaxTileCells;
    in.tilesZ = (cfg.height + kMaxTileCells - 1) / kMaxTileCells;
    in.tileCellsX = std::max(1, (cfg.width + in.tilesX - 1) / in.tilesX);
    in.tileCellsZ = std::max(1, (cfg.height + in.tilesZ - 1) / in.tilesZ);
    MarkWalkable(in);

    const int tileCount = in.tilesX * in.tilesZ;
    std::vector<TileResult> tiles(static_cast<size_t>(tileCount));
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < tileCount; i = next++)
            tiles[static_cast<size_t>(i)] = BakeTile(in, i % in.tilesX, i / in.tilesX);
    };
    const unsigned threads = std::min(
        {std::max(1u, std::thread::hardware_concurrency()), kMaxThreads, static_cast<unsigned>(tileCount)});
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    int baked = 0, maxPolys = 1;
    for (const TileResult& t : tiles) {
        if (!t.error.empty()) {
            error = t.error;
            return false;
        }
        if (t.data.empty()) continue;
        ++baked;
        maxPolys = std::max(maxPolys, t.polygons);
    }
    if (baked == 0) {
        error = "nothing in the level is walkable with these agent settings";
        return false;
    }
    // Detour packs tile and polygon numbers into a 32-bit reference with at least 10 bits to spare.
    const int tileBits = NextPow2Bits(tileCount), polyBits = NextPow2Bits(maxPolys);
    if (tileBits + polyBits > 22) {
        error = "the level makes too many polygons for one mesh: use a larger cellSize";
        return false;
    }

    PayloadHeader header{};
    rcVcopy(header.origin, cfg.bmin);
    header.tileWidth = static_cast<float>(in.tileCellsX) * cfg.cs;
    header.tileHeight = static_cast<float>(in.tileCellsZ) * cfg.cs;
    header.maxTiles = 1 << tileBits;
    header.maxPolys = 1 << polyBits;
    header.tileCount = static_cast<uint32_t>(baked);
    Append(payload, &header, sizeof header);
    for (const TileResult& t : tiles) {
        if (t.data.empty()) continue;
        const auto size = static_cast<uint32_t>(t.data.size());
        Append(payload, &size, sizeof size);
        Append(payload, t.data.data(), t.data.size());
        payload.resize((payload.size() + 3) & ~size_t{3}, 0);
    }
    return true;
}

}  // namespace engine::detail
