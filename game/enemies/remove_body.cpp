// RemoveBody: see remove_body.h.
#include "game/enemies/remove_body.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/weapons/arrow_object.h"

namespace game {

CS_DEFINE_TYPE(RemoveBody, engine::Behaviour)
void RemoveBody::Reflect(engine::TypeBuilder<RemoveBody>& t) {
    t.Field("bodyStayTime", &RemoveBody::bodyStayTime).Field("GunPickup", &RemoveBody::GunPickup);
}

bool RemoveBody::Validate(std::string& error) const {
    if (bodyStayTime < 0.0f) return error = "bodyStayTime must not be negative", false;
    return true;
}

void RemoveBody::Start() {
    // Start runs at the first enabling: a remover disabled while its NPC lives starts counting when
    // the death enables it.
    startTime = engine::Time::time();
}

void RemoveBody::FixedUpdate() {
    if (IsDestroying() || gameObject()->IsDestroying()) return;
    if (engine::Time::time() < startTime + bodyStayTime) return;
    if (engine::GameObject* gun = GunPickup.Get()) gun->transform()->SetParent(nullptr);
    ArrowObject::ReleaseStuckIn(gameObject());
    engine::Destroy(gameObject());
    engine::Log::Info("############destroyed");
}

}  // namespace game
