// NavMeshAgent: the game's handle on one crowd agent; the running NavModule does the work.
#include "engine/nav/nav_agent.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_module.h"

namespace engine {

// Gives game code its view of one crowd agent and passes the work on to the NavModule the agent is
// registered with. Enabling the agent registers it; after that module_ says whether a module holds
// it and crowdIndex_ whether it stands on the mesh, and the queries test these before calling the
// module. Positions are kept in the mesh's own coordinates, so those handed out here have the
// module's origin added. The path corners and the full remaining distance are worked out on first
// request and reused while their valid flags stay set.
CS_DEFINE_TYPE(NavMeshAgent, Behaviour)

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed).Range(0, kMaxShapeSize)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed).Range(0, kMaxShapeSize)
        .Field("acceleration", &NavMeshAgent::acceleration).Range(0, kMaxShapeSize)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance).Range(0, kMaxShapeSize)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("radius", &NavMeshAgent::radius).Range(0, kMaxAgentSize)
        .Field("height", &NavMeshAgent::height).Range(0, kMaxAgentSize)
        .Field("baseOffset", &NavMeshAgent::baseOffset).Range(-kMaxAgentSize, kMaxAgentSize)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Method("Stop", &NavMeshAgent::Stop)
        .Method("Resume", &NavMeshAgent::Resume)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
}

// Stops at the first bad value, so `error` names one field only. The radius and height have to be
// above 0 here, although their ranges in Reflect start at 0.
bool NavMeshAgent::Validate(std::string& error) const {
    struct Limit {
        const char* name;
        float value;
        bool zeroAllowed;
    };
    const Limit limits[] = {{"speed", speed, true},
                            {"angularSpeed", angularSpeed, true},
                            {"acceleration", acceleration, true},
                            {"stoppingDistance", stoppingDistance, true},
                            {"radius", radius, false},
                            {"height", height, false}};
    for (const auto& l : limits) {
        // Testing for finiteness first rejects NaN and infinity. A speed of 0 passes, while a
        // radius of 0 ends in: "radius" must be above 0, got 0.
        if (std::isfinite(l.value) && (l.zeroAllowed ? l.value >= 0.0f : l.value > 0.0f)) continue;
        std::ostringstream s;
        s << '"' << l.name << "\" must be " << (l.zeroAllowed ? "0 or more" : "above 0") << ", got "
          << l.value;
        error = s.str();
        return false;
    }
    // May be negative, which puts the object's origin below the mesh, so it has no lower limit
    // here.
    if (!std::isfinite(baseOffset)) {
        error = "\"baseOffset\" must be a finite number";
        return false;
    }
    return true;
}

void NavMeshAgent::OnEnable() {
    if (NavModule* m = NavModule::Current()) m->Register(this);
}

void NavMeshAgent::OnDisable() {
    // Goes through module_, not NavModule::Current(), so the agent leaves the module it joined.
    if (module_) module_->Unregister(this);
}

void NavMeshAgent::WarnOnce(const char* what) {
    if (warned_) return;
    warned_ = true;
    Log::Warning("NavMeshAgent on \"", gameObject()->Path(), "\": ", what,
                 " needs the agent on a navigation mesh; it is not on one");
}

bool NavMeshAgent::isOnNavMesh() {
    // Enabled before the module ran: join it now.
    if (!module_ && isActiveAndEnabled())
        if (NavModule* m = NavModule::Current()) m->Register(this);
    if (!module_) return false;
    // Called for its effect, with the result dropped: the module looks for the scene's mesh, which
    // can put this agent on it. Hence crowdIndex_ is read only afterwards.
    module_->mesh();
    return crowdIndex_ >= 0;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!isOnNavMesh()) {
        WarnOnce("SetDestination");
        return false;
    }
    return module_->PlanPath(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (module_) module_->ClearPath(*this);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    // The answer is ignored because an agent off the mesh may be warped onto it; the call only
    // joins the module and has it look for the mesh.
    isOnNavMesh();
    return module_ && module_->Place(*this, position);
}

bool NavMeshAgent::hasPath() const {
    return crowdIndex_ >= 0 && hasDestination_;
}

bool NavMeshAgent::pathPending() const {
    // An index of 0 or more implies that module_ is set, which is why module_ is not tested here
    // or in the velocity and position queries.
    return crowdIndex_ >= 0 && module_->PathPending(*this);
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    return pathStatus_;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath()) return 0.0f;
    // Infinity keeps a test such as remainingDistance() <= stoppingDistance false until the new
    // path is there.
    if (pathPending()) return std::numeric_limits<float>::infinity();
    // Far from the end remaining_ is only a lower bound, so the whole path is measured instead,
    // once per cached value.
    if (remainingExact_) return remaining_;
    if (!fullRemainingValid_) {
        fullRemaining_ = module_->FullRemaining(*this);
        fullRemainingValid_ = true;
    }
    return fullRemaining_;
}

Vector3 NavMeshAgent::velocity() const {
    return crowdIndex_ >= 0 ? module_->CrowdVelocity(*this, false) : Vector3(0.0f);
}

Vector3 NavMeshAgent::desiredVelocity() const {
    return crowdIndex_ >= 0 ? module_->CrowdVelocity(*this, true) : Vector3(0.0f);
}

Vector3 NavMeshAgent::nextPosition() const {
    // With simPosition_ (2, 0, 3), an origin of (100, 0, 0) and a baseOffset of 0.5 this gives
    // (102, 0.5, 3).
    return crowdIndex_ >= 0 ? simPosition_ + module_->origin() + Vector3(0.0f, baseOffset, 0.0f)
                            : transform()->position();
}

Vector3 NavMeshAgent::destination() const {
    // The path's end is a point on the mesh without baseOffset; the fallback, nextPosition(),
    // includes it.
    return hasPath() ? destination_ + module_->origin() : nextPosition();
}

const NavMeshPath& NavMeshAgent::path() const {
    // An empty result is cached too. The returned reference is to pathCache_, so its contents
    // change when the path is next rebuilt.
    if (!pathCacheValid_) {
        pathCache_.Clear();
        if (hasPath()) {
            module_->Corners(*this, pathCache_);
            pathCache_.status = pathStatus_;
        }
        pathCacheValid_ = true;
    }
    return pathCache_;
}

Vector3 NavMeshAgent::steeringTarget() const {
    const NavMeshPath& p = path();
    // Corner 0 is where the agent is, so corner 1 is the next one to walk to.
    return p.corners.size() >= 2 ? p.corners[1] : destination();
}

}  // namespace engine
