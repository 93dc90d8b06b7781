// NavMeshSurface: the content's bake settings, and when the bake happens.
#include "engine/nav/nav_surface.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_module.h"

namespace engine {

CS_DEFINE_TYPE(NavMeshSurface, Behaviour)

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    // The ranges are symmetric about zero, so they bound only the magnitude; whether a value makes
    // sense for a bake is judged in Validate.
    t.Field("agentRadius", &NavMeshSurface::agentRadius).Range(-kMaxAgentSize, kMaxAgentSize)
        .Field("agentHeight", &NavMeshSurface::agentHeight).Range(-kMaxAgentSize, kMaxAgentSize)
        .Field("agentClimb", &NavMeshSurface::agentClimb).Range(-kMaxAgentSize, kMaxAgentSize)
        .Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
        .Field("cellSize", &NavMeshSurface::cellSize).Range(-kMaxAgentSize, kMaxAgentSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight).Range(-kMaxAgentSize, kMaxAgentSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("walkableLayers", &NavMeshSurface::walkableLayers)
        .Field("objects", &NavMeshSurface::objects);
}

// walkableLayers and objects stay out of the result: they choose which geometry is gathered, not
// how it is baked.
NavBakeSettings NavMeshSurface::BakeSettings() const {
    return {.agentRadius = agentRadius,
            .agentHeight = agentHeight,
            .agentClimb = agentClimb,
            .agentMaxSlope = agentMaxSlope,
            .cellSize = cellSize,
            .cellHeight = cellHeight,
            .minRegionArea = minRegionArea};
}

bool NavMeshSurface::Validate(std::string& error) const {
    // The text from Check is itself the verdict: empty means valid, so `error` is overwritten on
    // success as well.
    error = BakeSettings().Check();
    return error.empty();
}

bool NavMeshSurface::BuildNavMesh() {
    NavModule* m = NavModule::Current();
    if (!m) {
        Log::Warning("NavMeshSurface \"", gameObject()->Path(),
                     "\": no navigation module runs; nothing bakes");
        return false;
    }
    // Unlike Start, this looks at neither bakeTried_ nor an existing mesh, so a caller can ask
    // again after a failed bake or once the level has changed.
    return m->BakeSurface(*this);
}

void NavMeshSurface::OnEnable() {
    // A surface that comes back (or comes new) is worth looking for again this frame.
    if (NavModule* m = NavModule::Current()) m->searchedFrame_ = -1;
}

void NavMeshSurface::Start() {
    NavModule* m = NavModule::Current();
    if (!m) {
        Log::Warning("NavMeshSurface \"", gameObject()->Path(),
                     "\": no navigation module runs; nothing bakes");
        return;
    }
    // An agent or a query may have baked it already while the scene loaded.
    if (!m->mesh_ && !bakeTried_) m->BakeSurface(*this);
}

// Clearing bakeTried_ first means a surface whose bake failed gets a new attempt when it is
// enabled again, instead of staying marked as tried. The module is then told, so it can deal with
// a mesh that came from this surface.
void NavMeshSurface::OnDisable() {
    bakeTried_ = false;
    if (NavModule* m = NavModule::Current()) m->SurfaceDisabled(this);
}

}  // namespace engine
