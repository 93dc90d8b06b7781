// The origin shift: when and by how much the world moves back, and who is told.
#include "game/world/world_recenter.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/common/events.h"
#include "game/common/layers.h"

namespace game {

// Moves the whole world back once the followed object strays too far, then tells listeners by how
// much. Validation guards the threshold that the per-frame check relies on.
CS_DEFINE_TYPE(WorldRecenter, engine::Behaviour)
void WorldRecenter::Reflect(engine::TypeBuilder<WorldRecenter>& t) {
    t.Field("threshold", &WorldRecenter::threshold)
        .Field("refreshTerrain", &WorldRecenter::refreshTerrain)
        .Field("worldRecenterTime", &WorldRecenter::worldRecenterTime);
}

// A NaN threshold would make the distance test in LateUpdate fail and shift every frame; an
// infinite one would never shift.
bool WorldRecenter::Validate(std::string& error) const {
    if (std::isfinite(threshold) && threshold > 0.0f) return true;
    error = engine::Log::Concat("\"threshold\" must be above 0, got ", threshold,
                                ": the world would be shifted every frame");
    return false;
}

void WorldRecenter::LateUpdate() {
    const engine::Vector3 position = transform()->position();
    // Height counts too: at (600, 0, 500) the distance is about 781, beyond 700, so the shift is
    // (-600, 0, -500). With time stopped the shift waits until time runs again.
    if (glm::length(position) <= threshold || engine::Time::timeScale() <= 0.0f) return;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    worldRecenterTime = engine::Time::time();
    const engine::Vector3 shift = -position;
    engine::Log::Info("WorldRecenter: the world moved back by ", shift.x, " ", shift.y, " ", shift.z);
    engine->ShiftOrigin(shift, Layers::Bit(Layers::kOverlay));
    // Published after the engine has moved the world, with the same vector.
    Events().originShifted.Publish(OriginShifted{shift});
}

}  // namespace game
