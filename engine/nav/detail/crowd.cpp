// The crowd on DetourCrowd. Paths are planned with the mesh's own query and handed to the agent's
// corridor directly, as DetourCrowd does when its own (frame-sliced) planning finishes; the crowd
// still re-plans by itself when a corridor goes bad.
#include "engine/nav/detail/crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cstring>

#include "engine/nav/detail/nav_mesh_state.h"

namespace engine::detail {

namespace {

// dtCrowd gives every corridor room for this many polygons, and setCorridor needs one to spare.
constexpr int kCorridorPolys = 256 - 1;
// How far Remaining looks ahead; a path with more corners than this gets a lower bound instead of
// its full length.
constexpr int kCorners = 8;

// Grid divisions, rings and refinement passes of Detour's adaptive velocity sampling; Create
// copies row i into the crowd's avoidance slot i.
struct AvoidanceLevel {
    unsigned char divs, rings, depth;
};
// Velocity samples per agent and frame grow from about 11 (low) to 66 (high).
constexpr AvoidanceLevel kAvoidanceLevels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

dtCrowdAgentParams ToParams(const CrowdAgentSetup& s) {
    dtCrowdAgentParams p{};
    p.radius = s.radius;
    p.height = s.height;
    p.maxAcceleration = s.acceleration;
    p.maxSpeed = s.maxSpeed;
    // Both ranges scale with the agent: a radius of 0.5 looks 6 units around for neighbours and 15
    // ahead for shortcuts.
    p.collisionQueryRange = s.radius * 12.0f;
    p.pathOptimizationRange = s.radius * 30.0f;
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (s.avoidance > 0) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Levels 1 to 4 become slots 0 to 3, and anything higher uses slot 3. At 0 or below the
        // avoidance flag stays off and the slot is not used.
        p.obstacleAvoidanceType = static_cast<unsigned char>(std::min(s.avoidance, 4) - 1);
    }
    // Filter 0 is the one Create sets to the walkable flag.
    p.queryFilterType = 0;
    return p;
}

// Sums from `start` through each of the `count` packed xyz points; a count of 0 gives 0.
float PolylineLength(const float* start, const float* points, int count) {
    float total = 0.0f;
    const float* prev = start;
    for (int i = 0; i < count; ++i) {
        total += dtVdist(prev, points + 3 * i);
        prev = points + 3 * i;
    }
    return total;
}

// The agent's whole corridor as corners, left in the mesh's cornerScratch; returns their count.
int StraightPath(NavMeshState& st, const dtCrowdAgent* ag) {
    // The first corner is the path's start, not the next turn. The scratch belongs to the mesh, so
    // the next straight-path query over it overwrites the corners: use them first, and do not
    // overlap such calls between threads.
    int n = 0;
    st.query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                               ag->corridor.getPathCount(), st.cornerScratch.data(), nullptr, nullptr, &n,
                               std::min(kMaxCorners, static_cast<int>(st.cornerScratch.size() / 3)));
    return n;
}

}  // namespace

std::unique_ptr<Crowd> Crowd::Create(std::shared_ptr<const NavMeshData> mesh, int maxAgents,
                                     float maxAgentRadius) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Crowd> c(new Crowd());
    c->mesh_ = std::move(mesh);
    c->crowd_ = dtAllocCrowd();
    // mesh_ is set before this because the crowd keeps a raw pointer to the Detour mesh. On
    // failure the unique_ptr's destructor frees whatever was allocated.
    if (!c->crowd_ || !c->crowd_->init(std::max(1, maxAgents), maxAgentRadius, c->mesh_->state().mesh))
        return nullptr;
    c->crowd_->getEditableFilter(0)->setIncludeFlags(kWalkablePolyFlag);
    dtObstacleAvoidanceParams params;
    // Starts from Detour's defaults in slot 0, so the fields not set below keep them. The copy is
    // taken before the loop overwrites that slot.
    std::memcpy(&params, c->crowd_->getObstacleAvoidanceParams(0), sizeof params);
    for (int i = 0; i < 4; ++i) {
        params.velBias = 0.5f;
        params.adaptiveDivs = kAvoidanceLevels[i].divs;
        params.adaptiveRings = kAvoidanceLevels[i].rings;
        params.adaptiveDepth = kAvoidanceLevels[i].depth;
        c->crowd_->setObstacleAvoidanceParams(i, &params);
    }
    return c;
}

Crowd::~Crowd() {
    // Runs before the mesh_ member is released, so the crowd goes while the mesh it points into is
    // still held.
    dtFreeCrowd(crowd_);
}

bool Crowd::Nearest(const Vector3& p, const Vector3& reach, Vector3& onMesh) const {
    float nearest[3];
    // `onMesh` is left untouched when nothing is in reach.
    if (!mesh_->state().Nearest(F(p), F(reach), nearest)) return false;
    onMesh = V(nearest);
    return true;
}

int Crowd::Add(const Vector3& onMesh, const CrowdAgentSetup& setup) {
    const dtCrowdAgentParams params = ToParams(setup);
    const int slot = crowd_->addAgent(F(onMesh), &params);
    if (slot < 0) return -1;
    // Detour hands out a slot even when it finds no polygon under the agent, and marks its state
    // invalid; the slot is given back here so it does not stay taken.
    if (crowd_->getAgent(slot)->state != DT_CROWDAGENT_STATE_WALKING) {
        crowd_->removeAgent(slot);
        return -1;
    }
    return slot;
}

void Crowd::Remove(int slot) {
    crowd_->removeAgent(slot);
}

void Crowd::Configure(int slot, const CrowdAgentSetup& setup) {
    const dtCrowdAgentParams params = ToParams(setup);
    crowd_->updateAgentParameters(slot, &params);
}

// Finds the polygon path at once and writes it into the agent together with the target fields
// Detour keeps beside it.
bool Crowd::Plan(int slot, const Vector3& target, NavMeshPathStatus& status, Vector3& end, bool& truncated) {
    NavMeshState& st = mesh_->state();
    dtCrowdAgent* ag = crowd_->getEditableAgent(slot);
    const float reach[3] = {kNavQueryReach, kNavQueryHeightReach, kNavQueryReach};
    float endPos[3];
    const dtPolyRef targetRef = st.Nearest(F(target), reach, endPos);
    // Nothing on the agent has changed yet, so a false return leaves its earlier path and the
    // output arguments as they were.
    if (!targetRef || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) return false;

    dtPolyRef* path = st.pathScratch.data();
    int count = 0;
    st.query->findPath(ag->corridor.getFirstPoly(), targetRef, ag->npos, endPos, &st.filter, path, &count,
                       static_cast<int>(st.pathScratch.size()));
    // With no path found, the corridor is just the polygon the agent stands on, so the agent goes
    // to the point there nearest the target.
    if (count == 0) {
        path[0] = ag->corridor.getFirstPoly();
        count = 1;
    }
    // A path of 300 polygons is cut to 255 and marked truncated. Its last polygon is then not the
    // target's, so `partial` is set too, yet the status below is PathComplete because truncation
    // is reported separately.
    truncated = count > kCorridorPolys;
    count = std::min(count, kCorridorPolys);
    const bool partial = path[count - 1] != targetRef;
    // Moves the end onto the last polygon kept, since a corridor's target has to lie in its final
    // polygon.
    if (partial) st.query->closestPointOnPoly(path[count - 1], endPos, endPos, nullptr);

    ag->corridor.setCorridor(endPos, path, count);
    // The cached walls around the agent were gathered for the old corridor; clearing them makes
    // the next update collect them again.
    ag->boundary.reset();
    ag->partial = partial;
    // Names the end actually planned, not the one asked for, so that it agrees with the corridor
    // when the crowd checks or re-plans it.
    ag->targetRef = path[count - 1];
    dtVcopy(ag->targetPos, endPos);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    // Marks the target as already planned, so the next Update steers along this corridor instead
    // of queueing a request.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    status = partial && !truncated ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    end = V(endPos);
    return true;
}

void Crowd::ClearTarget(int slot) {
    crowd_->resetMoveTarget(slot);
}

// Plan leaves the target valid, so these states come from the crowd re-planning by itself.
bool Crowd::Pending(int slot) const {
    const unsigned char s = crowd_->getAgent(slot)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

int Crowd::CorridorLength(int slot) const {
    return crowd_->getAgent(slot)->corridor.getPathCount();
}

void Crowd::Update(float deltaTime) {
    crowd_->update(deltaTime, nullptr);
}

Vector3 Crowd::Position(int slot) const {
    return V(crowd_->getAgent(slot)->npos);
}
Vector3 Crowd::Velocity(int slot) const {
    return V(crowd_->getAgent(slot)->vel);
}
Vector3 Crowd::DesiredVelocity(int slot) const {
    return V(crowd_->getAgent(slot)->dvel);
}

float Crowd::Remaining(int slot, bool& exact) {
    NavMeshState& st = mesh_->state();
    dtCrowdAgent* ag = crowd_->getEditableAgent(slot);
    float verts[3 * kCorners];
    unsigned char flags[kCorners];
    dtPolyRef polys[kCorners];
    // With 12 corners left, the first 8 come back without the end flag on the last, so `exact` is
    // false and the sum is a lower bound.
    const int n = ag->corridor.findCorners(verts, flags, polys, kCorners, st.query, &st.filter);
    // No corner left: the end is within a centimetre.
    exact = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END);
    return PolylineLength(ag->npos, verts, n);
}

float Crowd::FullRemaining(int slot) const {
    NavMeshState& st = mesh_->state();
    const dtCrowdAgent* ag = crowd_->getAgent(slot);
    const int n = StraightPath(st, ag);
    // Corner 0 is the start, so it is skipped: an agent at (0, 0, 0) with corners (0, 0, 0), (3,
    // 0, 0) and (3, 0, 4) has 3 + 4 = 7 left.
    return n > 0 ? PolylineLength(ag->npos, st.cornerScratch.data() + 3, n - 1) : 0.0f;
}

void Crowd::Corners(int slot, std::vector<Vector3>& out) const {
    NavMeshState& st = mesh_->state();
    st.CopyCorners(StraightPath(st, crowd_->getAgent(slot)), out);
}

void Crowd::SnapToEnd(int slot) {
    NavMeshState& st = mesh_->state();
    dtCrowdAgent* ag = crowd_->getEditableAgent(slot);
    float target[3];
    dtVcopy(target, ag->corridor.getTarget());
    // The move slides along the mesh and can stop at a wall, so the agent's position is read back
    // from the corridor and not copied from the target.
    ag->corridor.movePosition(target, st.query, &st.filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
    // All three velocities are cleared, or what was left of them could carry the agent off the end
    // in the next Update.
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
}

}  // namespace engine::detail
