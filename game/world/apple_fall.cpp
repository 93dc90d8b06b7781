// AppleFall: its description for the content and scripts, and the hit that drops it.
#include "game/world/apple_fall.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"

namespace game {

CS_DEFINE_TYPE(AppleFall, engine::Behaviour)
void AppleFall::Reflect(engine::TypeBuilder<AppleFall>& t) {
    t.Field("damageTaken", &AppleFall::damageTaken).Method("ApplyDamage", &AppleFall::ApplyDamage);
}

void AppleFall::ApplyDamage(float damage) {
    damageTaken += damage;
    engine::Rigidbody* body = gameObject()->GetComponent<engine::Rigidbody>();
    if (body && !body->useGravity()) body->SetUseGravity(true);
}

bool AppleFall::falling() const {
    engine::Rigidbody* body = gameObject()->GetComponent<engine::Rigidbody>();
    return body && body->useGravity();
}

}  // namespace game
