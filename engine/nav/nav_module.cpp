// NavModule: the mesh agents walk on, the surface bakes behind it, and the frame's crowd step.
#include "engine/nav/nav_module.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/detail/crowd.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

namespace engine {

namespace {

// An agent this close to the end of its path is put on it: the crowd's own slow-down near the end
// would otherwise creep toward it for a second.
constexpr float kSnapDistance = 0.05f;
// A path cut at the corridor's length is planned on once this few polygons of it are left.
constexpr int kReplanCorridor = 64;
// Below this speed an agent keeps facing the way it faced.
constexpr float kTurnSpeed = 0.05f;

// The name becomes part of the surface's cache key. Scenes other than the active and the
// persistent one share "Scene"; surfaces with equal paths in them would then share a cache file,
// whose input hash still tells their meshes apart.
std::string SceneNameOf(const GameObject& object) {
    World& w = World::Current();
    const int handle = object.SceneHandle();
    if (handle == w.ActiveScene().handle) return w.ActiveScene().name;
    if (handle == w.PersistentScene().handle) return w.PersistentScene().name;
    return "Scene";
}

// Lifts radius and height to at least 0.01 and acceleration to at least 0. The top speed comes
// from the caller, because it is not simply the agent's `speed`: see PushParams.
detail::CrowdAgentSetup SetupOf(const NavMeshAgent& a, float maxSpeed) {
    return {.radius = std::max(a.radius, 0.01f),
            .height = std::max(a.height, 0.01f),
            .maxSpeed = maxSpeed,
            .acceleration = std::max(a.acceleration, 0.0f),
            .avoidance = static_cast<int>(a.obstacleAvoidanceType)};
}

}  // namespace

NavModule::NavModule(NavSettings settings)
    : settings_(std::move(settings)), cache_(settings_.cacheDirectory), geometry_(settings_.geometry) {
    assert(!Services().nav && "only one NavModule runs at a time");
    Services().nav = this;
}

// Agents can outlive the module, so their links to it are cut. With `module_` null, a later module
// picks them up in SetMeshFrom.
NavModule::~NavModule() {
    for (NavMeshAgent* a : agents_) {
        a->module_ = nullptr;
        a->crowdIndex_ = -1;
        a->hasDestination_ = false;
    }
    crowd_.reset();
    if (Services().nav == this) Services().nav = nullptr;
}

NavModule* NavModule::Current() {
    return Services().nav;
}

int NavModule::AgentsOnMesh() const {
    return static_cast<int>(
        std::count_if(agents_.begin(), agents_.end(), [](auto* a) { return a->crowdIndex_ >= 0; }));
}

// ---------------------------------------------------------------------------------------------
// The mesh

const NavMeshData* NavModule::mesh() {
    if (mesh_) return mesh_.get();
    World* w = World::CurrentOrNull();
    // Without a mesh, the search through the scene runs at most once a frame, however many callers
    // ask.
    if (!w || w->clock().frameCount == searchedFrame_) return nullptr;
    // Noted before the bake, so a call made from within it does not search again.
    searchedFrame_ = w->clock().frameCount;
    if (NavMeshSurface* s = FindSurface()) BakeSurface(*s);
    return mesh_.get();
}

NavMeshSurface* NavModule::FindSurface() const {
    // Inactive ones too: while a scene loads, objects activate one root after another, and an agent
    // early in the file asks for the mesh before the surface's root is active.
    std::vector<Component*> found;
    World::Current().FindObjectsOfType(NavMeshSurface::StaticType(), found, true);
    for (Component* c : found) {
        auto* s = static_cast<NavMeshSurface*>(c);
        // `bakeTried_` leaves out surfaces that have had their turn, so after a failed bake the
        // next frame's search moves on to another surface.
        if (s->enabled() && !s->bakeTried_ && !s->IsDestroying() && IsInLoadedLevel(*s->gameObject()))
            return s;
    }
    return nullptr;
}

bool NavModule::BakeSurface(NavMeshSurface& surface) {
    // Set before anything can fail; otherwise a surface that cannot bake would be baked again
    // every frame.
    surface.bakeTried_ = true;
    const std::string path = surface.gameObject()->Path();
    surface.lastBake_ = {};
    if (!geometry_) {
        surface.lastBake_.error = "the navigation module has no geometry source (NavSettings::geometry)";
        Log::Warning("NavMeshSurface \"", path, "\": nothing to bake: ", surface.lastBake_.error);
        return false;
    }
    NavGatherRequest request;
    request.layerMask = surface.walkableLayers;
    for (const auto& r : surface.objects)
        if (GameObject* o = r.Get()) request.roots.push_back(o);
    NavGeometry geometry;
    // An empty root list means the whole scene to the source. If the surface names objects but
    // none of them exists any more, gathering is skipped, so that the bake does not take in the
    // entire level instead.
    if (surface.objects.empty() || !request.roots.empty()) geometry_->Gather(request, geometry);
    auto mesh = cache_.Get(SceneNameOf(*surface.gameObject()) + "." + path, geometry, surface.BakeSettings(),
                           &surface.lastBake_);
    // A failed bake leaves the mesh in use, and the agents on it, as they were.
    if (!mesh) {
        Log::Warning("NavMeshSurface \"", path, "\": no navigation mesh: ", surface.lastBake_.error);
        return false;
    }
    SetMeshFrom(std::move(mesh), &surface);
    return true;
}

void NavModule::SurfaceDisabled(NavMeshSurface* surface) {
    // A mesh set through Bake or SetMesh has no owner, so disabling a surface does not take it
    // away.
    if (mesh_ && meshOwner_.Get() == surface) SetMeshFrom(nullptr, nullptr);
}

NavBakeReport NavModule::Bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                              std::string_view cacheKey) {
    NavBakeReport report;
    auto mesh = cache_.Get(cacheKey, geometry, settings, &report);
    if (!mesh) {
        Log::Warning("navigation mesh \"", cacheKey, "\" did not bake: ", report.error);
        return report;
    }
    SetMeshFrom(std::move(mesh), nullptr);
    return report;
}

void NavModule::SetMesh(std::shared_ptr<const NavMeshData> mesh) {
    SetMeshFrom(std::move(mesh), nullptr);
}

void NavModule::SetMeshFrom(std::shared_ptr<const NavMeshData> mesh, NavMeshSurface* owner) {
    // The order is fixed: agents give back their slots while the old crowd still exists, and the
    // crowd goes before the mesh it was made over. Unplacing also drops every agent's path, so
    // none is carried over to the new mesh.
    for (NavMeshAgent* a : agents_) Unplace(*a);
    crowd_.reset();
    mesh_ = std::move(mesh);
    // A mesh baked now is baked where the level now is.
    origin_ = Vector3(0.0f);
    meshOwner_ = owner;
    // Without a mesh the agents stay registered but unplaced, until another mesh arrives.
    if (!mesh_) return;
    crowd_ = detail::Crowd::Create(mesh_, settings_.maxAgents, settings_.maxAgentRadius);
    if (!crowd_) {
        Log::Error("navigation: Detour could not make a crowd of ", settings_.maxAgents,
                   " agents over the mesh");
        return;
    }
    // Agents that were enabled before this module ran.
    if (World* w = World::CurrentOrNull()) {
        std::vector<Component*> live;
        w->FindObjectsOfType(NavMeshAgent::StaticType(), live, false);
        for (Component* c : live) {
            auto* a = static_cast<NavMeshAgent*>(c);
            // The test of `module_` keeps agents that are already in the list from being added
            // twice.
            if (!a->module_ && a->isActiveAndEnabled()) {
                agents_.push_back(a);
                a->module_ = this;
            }
        }
    }
    // An agent too far from the new mesh simply stays out of the crowd; Animate tries again once
    // its object is moved.
    for (NavMeshAgent* a : agents_) Place(*a, a->transform()->position());
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavModule::Register(NavMeshAgent* agent) {
    assert(std::find(agents_.begin(), agents_.end(), agent) == agents_.end());
    agents_.push_back(agent);
    agent->module_ = this;
    // Without a crowd the agent only waits in the list: SetMeshFrom places it later.
    if (crowd_) Place(*agent, agent->transform()->position());
}

void NavModule::Unregister(NavMeshAgent* agent) {
    // Comes first, as it hands the crowd slot back while the agent still belongs to the module.
    Unplace(*agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
    agent->module_ = nullptr;
}

// Puts the agent into the crowd at the mesh point nearest to its foot. On success any earlier path
// is gone, so a caller that wants to keep going must plan again.
bool NavModule::Place(NavMeshAgent& a, const Vector3& objectPosition) {
    Transform* t = a.transform();
    // Recorded even if placing fails, so Animate does not retry every frame but waits for the next
    // move.
    a.writtenVersion_ = t->Version();
    a.writtenPosition_ = t->position();
    if (!crowd_) return false;
    // From world to crowd coordinates: with an origin of 100 and no offset, an object at x = 130
    // stands at x = 30 on the mesh.
    const Vector3 foot = objectPosition - Vector3(0.0f, a.baseOffset, 0.0f) - origin_;
    const float side = std::max(2.0f * a.radius, mesh_->settings().cellSize);
    Vector3 onMesh;
    if (!crowd_->Nearest(foot, Vector3(side, std::max(a.height, 0.1f), side), onMesh)) return false;
    // Only now, with a spot found, is the old slot given up. It has to be free before Add, or an
    // agent in a full crowd could not be placed anew.
    Unplace(a);
    // Top speed 0 keeps the agent standing until PushParams sets a real one.
    const int slot = crowd_->Add(onMesh, SetupOf(a, 0.0f));
    if (slot < 0) {
        // Other reasons for a refused slot pass without this warning, and a full crowd is reported
        // once per agent.
        if (AgentsOnMesh() >= settings_.maxAgents && !a.warnedFull_) {
            a.warnedFull_ = true;
            Log::Warning("NavMeshAgent on \"", a.gameObject()->Path(),
                         "\": the navigation module already moves ", settings_.maxAgents,
                         " agents (NavSettings::maxAgents); this one stays put");
        }
        return false;
    }
    a.crowdIndex_ = slot;
    a.simPosition_ = onMesh;
    a.warned_ = false;
    if (a.updatePosition) {
        t->SetPosition(onMesh + origin_ + Vector3(0.0f, a.baseOffset, 0.0f));
        // SetPosition may have changed the version, so it is read again; otherwise Animate would
        // take the module's own write for a teleport.
        a.writtenVersion_ = t->Version();
        a.writtenPosition_ = t->position();
    }
    return true;
}

void NavModule::Unplace(NavMeshAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd_) crowd_->Remove(a.crowdIndex_);
    a.crowdIndex_ = -1;
    ClearPath(a);  // out of the crowd now, so this only forgets the path
}

// `target` is in crowd coordinates. If planning fails, the agent's fields keep their previous
// values.
bool NavModule::PlanOnMesh(NavMeshAgent& a, const Vector3& target) {
    if (!crowd_ || a.crowdIndex_ < 0) return false;
    NavMeshPathStatus status;
    Vector3 end;
    bool truncated = false;
    if (!crowd_->Plan(a.crowdIndex_, target, status, end, truncated)) return false;
    a.hasDestination_ = true;
    // The wish and the end actually reached are kept apart: a path cut short ends before the
    // target, and planning on needs the original.
    a.requested_ = target;
    a.destination_ = end;
    a.pathStatus_ = status;
    a.truncated_ = truncated;
    a.pathCacheValid_ = a.fullRemainingValid_ = false;
    // Must run before PushParams, which works out the speed from the remaining distance and the
    // arrival flag.
    UpdateRemaining(a);
    PushParams(a);
    return true;
}

void NavModule::ClearPath(NavMeshAgent& a) {
    // An agent without a slot has nothing to clear in the crowd, so only its own fields are reset.
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->ClearTarget(a.crowdIndex_);
    a.hasDestination_ = false;
    a.arrived_ = false;
    a.truncated_ = false;
    a.remaining_ = 0.0f;
    a.remainingExact_ = true;
    a.pathStatus_ = NavMeshPathStatus::PathInvalid;
    a.pathCacheValid_ = a.fullRemainingValid_ = false;
}

void NavModule::UpdateRemaining(NavMeshAgent& a) {
    bool exact = false;
    float left = crowd_->Remaining(a.crowdIndex_, exact);
    // The end of a truncated path is not the destination, so its distance must neither snap the
    // agent nor count as arrival.
    exact = exact && !a.truncated_;
    if (exact && left <= kSnapDistance) {
        crowd_->SnapToEnd(a.crowdIndex_);
        a.simPosition_ = crowd_->Position(a.crowdIndex_);
        left = 0.0f;
    }
    a.remaining_ = left;
    a.remainingExact_ = exact;
    // With a stopping distance of 0 arrival needs exactly 0 left, which the snap provides: 0.04
    // left becomes 0.
    a.arrived_ = exact && left <= a.stoppingDistance;
}

void NavModule::PushParams(NavMeshAgent& a) {
    // Without a destination, when stopped or on arrival, the agent keeps its place in the crowd
    // with a top speed of 0.
    float top = 0.0f;
    if (a.hasDestination_ && !a.isStopped && !a.arrived_) {
        // With acceleration 8, 1.5 left and a stopping distance of 0.5, the limit is sqrt(2 * 8 *
        // 1) = 4, so an agent of speed 6 slows to 4. An inexact distance does not brake.
        top = std::max(a.speed, 0.0f);
        // Braking: the speed from which the acceleration stops the agent in the room that is left.
        if (a.autoBraking && a.remainingExact_)
            top = std::min(top, std::sqrt(2.0f * std::max(a.acceleration, 0.0f) *
                                          std::max(a.remaining_ - a.stoppingDistance, 0.0f)));
    }
    crowd_->Configure(a.crowdIndex_, SetupOf(a, top));
}

float NavModule::FullRemaining(const NavMeshAgent& a) const {
    return crowd_->FullRemaining(a.crowdIndex_);
}

void NavModule::Corners(const NavMeshAgent& a, NavMeshPath& out) const {
    crowd_->Corners(a.crowdIndex_, out.corners);
    // The crowd counts from the mesh's own origin; callers expect world positions.
    for (Vector3& corner : out.corners) corner += origin_;
}

bool NavModule::PathPending(const NavMeshAgent& a) const {
    return crowd_->Pending(a.crowdIndex_);
}

Vector3 NavModule::CrowdVelocity(const NavMeshAgent& a, bool desired) const {
    return desired ? crowd_->DesiredVelocity(a.crowdIndex_) : crowd_->Velocity(a.crowdIndex_);
}

// Expects the agent to be in the crowd and `simPosition_` to be up to date.
void NavModule::WriteTransform(NavMeshAgent& a, float deltaTime) {
    Transform* t = a.transform();
    const Vector3 position = a.simPosition_ + origin_ + Vector3(0.0f, a.baseOffset, 0.0f);
    bool turn = false;
    Quaternion rotation = t->rotation();
    if (a.updateRotation) {
        const Vector3 v = crowd_->Velocity(a.crowdIndex_);
        // Squares on both sides save a root. Height is left out, since climbing gives no direction
        // to face.
        if (v.x * v.x + v.z * v.z > kTurnSpeed * kTurnSpeed) {
            const Vector3 f = t->forward();
            // Yaw 0 looks along +z and 90 along +x, hence x before z in atan2.
            const float yaw = std::atan2(f.x, f.z) * Math::Rad2Deg;
            const float want = std::atan2(v.x, v.z) * Math::Rad2Deg;
            // Turns by at most `angularSpeed` times the step: 120 degrees a second over 0.05
            // seconds is 6 degrees. Pitch and roll are set to 0.
            rotation =
                Math::Euler({0.0f, Math::MoveTowardsAngle(yaw, want, a.angularSpeed * deltaTime), 0.0f});
            turn = true;
        }
    }
    // A still agent leaves its transform alone, so that nothing downstream sees it change.
    const bool move = a.updatePosition && position != a.writtenPosition_;
    if (move && turn)
        t->SetPositionAndRotation(position, rotation);
    else if (move)
        t->SetPosition(position);
    else if (turn)
        t->SetRotation(rotation);
    // Marks the transform as seen, so the next Animate reacts only to changes made after this.
    a.writtenVersion_ = t->Version();
    a.writtenPosition_ = t->position();
}

void NavModule::OriginShifted(const Vector3& shift) {
    // Crowd positions and targets do not change; just their offset from the world does.
    origin_ += shift;
    // The agents' objects moved with the world: that is no teleport, so nothing is placed or planned
    // anew. One that game code teleported this frame before the shift still counts as teleported.
    for (NavMeshAgent* a : agents_) {
        Transform* t = a->transform();
        // The small tolerance absorbs rounding. Written at x = 10 and shifted by -100, an object
        // at -90 was only shifted, while one at -85 was also teleported.
        const bool onlyShifted = glm::distance(t->position(), a->writtenPosition_ + shift) <= 1e-3f;
        a->writtenPosition_ += shift;
        // For a teleported agent the old version stays, so Animate still notices the difference
        // and places it anew.
        if (onlyShifted) a->writtenVersion_ = t->Version();
    }
}

// First takes in what game code did to the transforms, then steps the whole crowd once, then
// writes the results back. The crowd step needs every agent's parameters, hence two loops.
void NavModule::Animate(float deltaTime) {
    if (!mesh_ && !agents_.empty()) mesh();
    // The negated test also turns away a NaN step.
    if (!crowd_ || !(deltaTime > 0.0f)) return;

    for (NavMeshAgent* a : agents_) {
        Transform* t = a->transform();
        if (t->Version() != a->writtenVersion_) {
            // Moved by game code since the module last wrote it: a teleport (or a turn only).
            const Vector3 p = t->position();
            const bool moved = glm::distance(p, a->writtenPosition_) > 1e-4f;
            if (a->crowdIndex_ < 0) {
                // An agent off the mesh gets another try only when it was moved, not when it was
                // merely turned.
                if (moved) Place(*a, p);
            } else if (a->updatePosition && moved) {
                // Read before Place, whose call of Unplace clears `hasDestination_`.
                const bool hadPath = a->hasDestination_;
                const Vector3 target = a->requested_;
                if (Place(*a, p)) {
                    if (hadPath) PlanOnMesh(*a, target);
                } else {
                    // Place may fail before giving up the old slot, and the agent would then go on
                    // walking from where it was before the teleport.
                    Unplace(*a);
                }
            }
            // Also done when nothing was placed, for instance when `updatePosition` is off, so the
            // same change is not looked at again next frame.
            a->writtenVersion_ = t->Version();
            a->writtenPosition_ = t->position();
        }
        // Repeated every frame, so changes to speed, radius or `isStopped` take effect without
        // further calls.
        if (a->crowdIndex_ >= 0) PushParams(*a);
    }

    crowd_->Update(deltaTime);

    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        a->simPosition_ = crowd_->Position(a->crowdIndex_);
        // The agent has moved, so the cached corners and full distance no longer hold.
        a->pathCacheValid_ = a->fullRemainingValid_ = false;
        if (a->hasDestination_) {
            UpdateRemaining(*a);
            // Planned on while some of the corridor is left, so the agent need not halt at the
            // cut. If that fails, the path stays truncated and the next frame tries again.
            if (a->truncated_ && crowd_->CorridorLength(a->crowdIndex_) < kReplanCorridor)
                PlanOnMesh(*a, a->requested_);
        }
        // Comes last because UpdateRemaining may still have snapped `simPosition_` to the end of
        // the path.
        WriteTransform(*a, deltaTime);
    }
}

}  // namespace engine
