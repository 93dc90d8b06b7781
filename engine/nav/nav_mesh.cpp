// Navigation meshes: building a Detour mesh from baked bytes, and the queries on it.
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/nav/detail/hash.h"
#include "engine/nav/detail/nav_mesh_state.h"
#include "engine/nav/detail/recast_bake.h"

namespace engine {

namespace {

// Bumped whenever the bake would turn the same input into a different mesh, so old cache files
// stop matching.
constexpr uint32_t kBakeVersion = 1;
using detail::F;
using detail::kMaxCorners;
using detail::V;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t Align4(size_t n) {
    return (n + 3) & ~size_t{3};
}

// The size a tile with this header's counts has: a payload whose tile disagrees was written by
// another layout of Detour's structs (or is damaged) and must not reach Detour.
size_t ExpectedTileSize(const dtMeshHeader& h) {
    // Each section is padded separately before the sum, so the total is a multiple of four, which
    // FromPayload's stepping from tile to tile relies on.
    return Align4(sizeof(dtMeshHeader)) + Align4(sizeof(float) * 3 * static_cast<size_t>(h.vertCount)) +
           Align4(sizeof(dtPoly) * static_cast<size_t>(h.polyCount)) +
           Align4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount)) +
           Align4(sizeof(dtPolyDetail) * static_cast<size_t>(h.detailMeshCount)) +
           Align4(sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount)) +
           Align4(sizeof(unsigned char) * 4 * static_cast<size_t>(h.detailTriCount)) +
           Align4(sizeof(dtBVNode) * static_cast<size_t>(h.bvNodeCount)) +
           Align4(sizeof(dtOffMeshConnection) * static_cast<size_t>(h.offMeshConCount));
}

// Returns false merely so that callers can write the message and leave in one statement; those
// that return a pointer discard the value with a comma and give null.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

// Reports the first problem found. The comparisons are written as "not in range" because NaN fails
// every comparison and would slip through a plain "below 0" test.
std::string NavBakeSettings::Check() const {
    struct Positive {
        const char* name;
        float value;
    };
    const Positive positives[] = {{"agentRadius", agentRadius},
                                  {"agentHeight", agentHeight},
                                  {"cellSize", cellSize},
                                  {"cellHeight", cellHeight}};
    std::ostringstream s;
    for (const auto& p : positives)
        if (!(p.value > 0.0f) || !std::isfinite(p.value)) {
            s << '"' << p.name << "\" must be above 0, got " << p.value;
            return s.str();
        }
    if (!(agentClimb >= 0.0f) || !std::isfinite(agentClimb)) {
        s << "\"agentClimb\" must be 0 or more, got " << agentClimb;
        return s.str();
    }
    // Infinity needs no test of its own here, since it already fails the upper limit.
    if (!(agentMaxSlope >= 0.0f && agentMaxSlope < 90.0f)) {
        s << "\"agentMaxSlope\" must be from 0 up to (not including) 90 degrees, got " << agentMaxSlope;
        return s.str();
    }
    if (!(minRegionArea >= 0.0f) || !std::isfinite(minRegionArea)) {
        s << "\"minRegionArea\" must be 0 or more, got " << minRegionArea;
        return s.str();
    }
    // Recast counts heights in cells of a span's 13-bit field.
    if (agentHeight / cellHeight > 255.0f || agentClimb / cellHeight > 255.0f) {
        // The default agent, 2 high with cells of 0.1, takes 20 cells. With cells of 0.005 it
        // would take 400 and is refused.
        s << "\"cellHeight\" " << cellHeight << " is too small for an agent " << agentHeight << " high";
        return s.str();
    }
    return {};
}

float NavMeshPath::Length() const {
    float total = 0.0f;
    // Starting at the second corner makes a path of no corners or a single one 0 long.
    for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

// Anything that changes the bake's result has to go in here, or a cached mesh for the old input
// would be taken for the new one.
uint64_t NavInputHash(const NavGeometry& geometry, const NavBakeSettings& s) {
    detail::Hash64 h(kBakeVersion);
    h.AddValue(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    // The settings are listed by hand, so a field added to NavBakeSettings needs an entry here as
    // well.
    const float values[] = {s.agentRadius, s.agentHeight, s.agentClimb,   s.agentMaxSlope,
                            s.cellSize,    s.cellHeight,  s.minRegionArea};
    h.Add(values, sizeof values);
    // The counts go in ahead of the data, which keeps the boundary between vertices and indices
    // part of the input.
    h.AddValue(static_cast<uint64_t>(geometry.vertices.size()));
    h.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vector3));
    h.AddValue(static_cast<uint64_t>(geometry.indices.size()));
    h.Add(geometry.indices.data(), geometry.indices.size() * sizeof(int));
    return h.Finish();
}

// Constructor and destructor are defined here because the header only declares NavMeshState, and a
// unique_ptr needs the complete type to delete it.
NavMeshData::NavMeshData() : state_(std::make_unique<detail::NavMeshState>()) {}
NavMeshData::~NavMeshData() = default;

std::shared_ptr<const NavMeshData> NavMeshData::Bake(const NavGeometry& geometry,
                                                     const NavBakeSettings& settings, std::string* error) {
    // The settings are checked first, and the bake runs only if they pass. Its bytes then go
    // through FromPayload, the same way as the bytes of a cache file, so both kinds of mesh are
    // built and checked alike.
    std::string problem = settings.Check();
    std::vector<unsigned char> payload;
    if (problem.empty() && detail::BakePayload(geometry, settings, payload, problem))
        return FromPayload(payload, settings, NavInputHash(geometry, settings), error);
    if (error) *error = problem;
    return nullptr;
}

// The payload is a header followed by the tiles, each preceded by its size in four bytes.
// `inputHash` is stored as given and not compared with anything here. A failure at any point drops
// the half-built mesh and returns null.
std::shared_ptr<const NavMeshData> NavMeshData::FromPayload(const std::vector<unsigned char>& payload,
                                                            const NavBakeSettings& settings,
                                                            uint64_t inputHash, std::string* error) {
    detail::PayloadHeader header;
    if (payload.size() < sizeof header) return Fail(error, "the mesh data is truncated"), nullptr;
    // Copied out instead of cast, since the byte buffer promises no alignment for the struct.
    std::memcpy(&header, payload.data(), sizeof header);
    // The tile count is compared as a signed 64-bit number, so a negative limit is not turned into
    // a huge unsigned one. The negated tests on the tile size also refuse NaN.
    if (header.tileCount < 1 || static_cast<int64_t>(header.tileCount) > header.maxTiles ||
        header.maxPolys < 1 || !(header.tileWidth > 0.0f) || !(header.tileHeight > 0.0f))
        return Fail(error, "the mesh data has an impossible layout"), nullptr;

    // The constructor is private, which std::make_shared could not call.
    std::shared_ptr<NavMeshData> data(new NavMeshData());
    data->settings_ = settings;
    data->inputHash_ = inputHash;
    detail::NavMeshState& st = *data->state_;
    st.mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    dtVcopy(params.orig, header.origin);
    params.tileWidth = header.tileWidth;
    params.tileHeight = header.tileHeight;
    params.maxTiles = header.maxTiles;
    params.maxPolys = header.maxPolys;
    if (!st.mesh || dtStatusFailed(st.mesh->init(&params)))
        return Fail(error, "Detour refused the mesh"), nullptr;

    // The box starts inside out, so the first tile's bounds replace it whatever they are and later
    // tiles can only widen it.
    dtVset(st.boundsMin, FLT_MAX, FLT_MAX, FLT_MAX);
    dtVset(st.boundsMax, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    size_t at = sizeof header;
    for (uint32_t t = 0; t < header.tileCount; ++t) {
        uint32_t size = 0;
        if (payload.size() - at < sizeof size) return Fail(error, "the mesh data is truncated"), nullptr;
        std::memcpy(&size, payload.data() + at, sizeof size);
        at += sizeof size;
        // Compares the size with the bytes left over instead of adding it to `at`, so an absurd
        // size cannot overflow the sum.
        if (size < sizeof(dtMeshHeader) || payload.size() - at < size)
            return Fail(error, "the mesh data is truncated"), nullptr;
        dtMeshHeader tileHeader;
        std::memcpy(&tileHeader, payload.data() + at, sizeof tileHeader);
        // The order matters: magic and version show that the fields can be read as a tile header
        // at all, and the vertex and polygon counts must be known not to be negative before
        // ExpectedTileSize converts them to unsigned.
        if (tileHeader.magic != DT_NAVMESH_MAGIC || tileHeader.version != DT_NAVMESH_VERSION ||
            tileHeader.polyCount < 0 || tileHeader.vertCount < 0 || ExpectedTileSize(tileHeader) != size)
            return Fail(error, "the mesh data is not a Detour tile of this build"), nullptr;
        // Detour keeps the tile's memory, writes links into it and, by DT_TILE_FREE_DATA, frees it
        // with dtFree. It therefore needs a copy from its own allocator and not a pointer into the
        // payload.
        auto* tile = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        std::memcpy(tile, payload.data() + at, size);
        if (dtStatusFailed(st.mesh->addTile(tile, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile was not taken over by Detour, so it still has to be freed here.
            dtFree(tile);
            return Fail(error, "Detour refused a tile of the mesh"), nullptr;
        }
        st.polygons += tileHeader.polyCount;
        dtVmin(st.boundsMin, tileHeader.bmin);
        dtVmax(st.boundsMax, tileHeader.bmax);
        // The size equals ExpectedTileSize by now and so is a multiple of four: from an aligned
        // start, the next tile's size follows directly.
        at = Align4(at + size);
    }
    // The query keeps a plain pointer to the mesh, so the mesh has to outlive it.
    st.query = dtAllocNavMeshQuery();
    if (!st.query || dtStatusFailed(st.query->init(st.mesh, detail::kQueryNodes)))
        return Fail(error, "Detour could not make a query for the mesh"), nullptr;
    st.filter.setIncludeFlags(detail::kWalkablePolyFlag);
    st.filter.setExcludeFlags(0);
    // The buffers are sized once and reused by the path and ray queries. Though those methods are
    // const, they write here and into the Detour query, so two of them must not run on one mesh at
    // the same time.
    st.pathScratch.resize(detail::kMaxPathPolys);
    st.cornerScratch.resize(3 * kMaxCorners);
    return data;
}

int NavMeshData::PolygonCount() const {
    return state_->polygons;
}
Vector3 NavMeshData::boundsMin() const {
    return V(state_->boundsMin);
}
Vector3 NavMeshData::boundsMax() const {
    return V(state_->boundsMax);
}

// Clears `hit` first, so a failed search leaves no old result behind. A negative or NaN distance
// finds nothing.
bool NavMeshData::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const {
    hit = {};
    if (!(maxDistance >= 0.0f)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    float nearest[3];
    if (!state_->Nearest(F(source), extents, nearest)) return false;
    const float d = glm::distance(source, V(nearest));
    // The search area is a box, whose corners lie farther away than `maxDistance`. With a distance
    // of 1, a point 0.8 off in both x and z is inside the box but 1.13 away, and is turned down
    // here.
    if (d > maxDistance) return false;
    hit.position = V(nearest);
    // Straight up, whatever the slope of the polygon.
    hit.normal = {0, 1, 0};
    hit.distance = d;
    hit.hit = true;
    return true;
}

// Works in two stages: findPath gives the chain of polygons from start to end, then
// findStraightPath pulls a line tight through that chain and yields the corners. Every early
// return leaves the path empty and PathInvalid, as Clear set it.
bool NavMeshData::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
    path.Clear();
    detail::NavMeshState& st = *state_;
    const float extents[3] = {kNavQueryReach, kNavQueryHeightReach, kNavQueryReach};
    float start[3], end[3];
    const dtPolyRef startRef = st.Nearest(F(from), extents, start);
    const dtPolyRef endRef = st.Nearest(F(to), extents, end);
    if (!startRef || !endRef) return false;
    int count = 0;
    if (dtStatusFailed(st.query->findPath(startRef, endRef, start, end, &st.filter, st.pathScratch.data(),
                                          &count, static_cast<int>(st.pathScratch.size()))) ||
        count == 0)
        return false;
    // Detour also succeeds when it cannot reach the target or the buffer is full; the last polygon
    // is then not the target's. The end point is moved onto that last polygon, so that the corners
    // stay within the chain.
    const bool partial = st.pathScratch[static_cast<size_t>(count - 1)] != endRef;
    if (partial)
        st.query->closestPointOnPoly(st.pathScratch[static_cast<size_t>(count - 1)], end, end, nullptr);
    int corners = 0;
    if (dtStatusFailed(st.query->findStraightPath(start, end, st.pathScratch.data(), count,
                                                  st.cornerScratch.data(), nullptr, nullptr, &corners,
                                                  kMaxCorners)) ||
        corners == 0)
        return false;
    st.CopyCorners(corners, path.corners);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMeshData::Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const {
    hit = {};
    detail::NavMeshState& st = *state_;
    const float extents[3] = {kNavQueryReach, kNavQueryHeightReach, kNavQueryReach};
    float start[3];
    const dtPolyRef startRef = st.Nearest(F(from), extents, start);
    if (!startRef) {
        // Nothing to walk on: stopped where it began.
        hit.position = from;
        hit.hit = true;
        return true;
    }
    // Starting at 0 makes a ray that Detour rejects count as stopped at its start.
    float t = 0.0f, normal[3] = {0, 0, 0};
    int visited = 0;
    st.query->raycast(startRef, start, F(to), &st.filter, &t, normal, st.pathScratch.data(), &visited,
                      static_cast<int>(st.pathScratch.size()));
    const bool blocked = t <= 1.0f;
    float end[3];
    dtVlerp(end, start, F(to), blocked ? t : 1.0f);
    // Detour casts the ray in the ground plane only, so the interpolated height may float above or
    // cut below the floor. The last polygon visited supplies the real one; if it cannot, the
    // interpolated height stays.
    if (visited > 0) {
        float y = end[1];
        if (dtStatusSucceed(
                st.query->getPolyHeight(st.pathScratch[static_cast<size_t>(visited - 1)], end, &y)))
            end[1] = y;
    }
    hit.position = V(end);
    hit.normal = V(normal);
    // Measured from the snapped start on the mesh, not from `from`.
    hit.distance = glm::distance(V(start), hit.position);
    hit.hit = blocked;
    return blocked;
}

bool NavMeshData::IsOnMesh(const Vector3& position, float tolerance) const {
    // Sideways the search needs just one cell, since the point has to be over the polygon anyway.
    // The clamp keeps the box valid for a negative tolerance, which the last comparison then
    // always answers with false.
    const float extents[3] = {settings_.cellSize, std::max(tolerance, 0.0f), settings_.cellSize};
    float nearest[3];
    bool over = false;
    if (!state_->Nearest(F(position), extents, nearest, &over) || !over) return false;
    // The box only selects polygons, so the height difference itself is still to be checked.
    return std::fabs(nearest[1] - position.y) <= tolerance;
}

}  // namespace engine
