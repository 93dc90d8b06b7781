// GazeFocus: the look ray and its calls (see gaze_focus.h).
#include "game/mission/gaze_focus.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/common/layers.h"

namespace game {

namespace {
constexpr int kNeverSeen =
    Layers::Bit(Layers::kPlayer) | Layers::Bit(Layers::kPlayerLean) | Layers::Bit(Layers::kIgnoreRaycast);
// How far an object's colliders may reach from its origin (a locker, a crate, a panel on a wall).
constexpr float kObjectReach = 3.0f;
}  // namespace

CS_DEFINE_TYPE(GazeFocus, engine::Behaviour)
void GazeFocus::Reflect(engine::TypeBuilder<GazeFocus>& t) {
    t.Field("range", &GazeFocus::range)
        .Range(0.0, 1000.0)
        .Field("focusMask", &GazeFocus::focusMask)
        .Field("whileFocused", &GazeFocus::whileFocused);
}

bool GazeFocus::Validate(std::string& error) const {
    if (range <= 0.0f)
        error = engine::Log::Concat("\"range\" must be more than 0, got ", range);
    else if ((focusMask & ~kNeverSeen) == 0)
        error = "\"focusMask\" names no layer the look ray could meet";
    else
        error = whileFocused.Check(gameObject(), false);
    return error.empty();
}

bool GazeFocus::Focused() const {
    const engine::Camera* eye = engine::Camera::main();
    if (!eye) return false;
    const engine::Transform* view = eye->transform();
    // Out of reach, with room for the object's own size: no ray is cast at all, so far-off points cost
    // nothing frame after frame.
    if (engine::Math::Distance(view->position(), transform()->position()) > range + kObjectReach)
        return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(view->position(), view->forward(), hit, range, focusMask & ~kNeverSeen,
                                  engine::QueryTriggerInteraction::Ignore))
        return false;
    return hit.collider->transform()->IsChildOf(transform());
}

void GazeFocus::Update() {
    if (Focused()) whileFocused.Invoke(gameObject());
}

}  // namespace game
