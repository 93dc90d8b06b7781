// EnemyAi: see enemy_ai.h.
#include "game/enemies/enemy_ai.h"

#include "engine/core/log.h"
#include "game/enemies/character_damage.h"

namespace game {

CS_DEFINE_TYPE(EnemyAi, engine::Behaviour)
void EnemyAi::Reflect(engine::TypeBuilder<EnemyAi>& t) {
    t.Field("speed", &EnemyAi::speed).Field("target", &EnemyAi::target).Method("Die", &EnemyAi::Die);
}

void EnemyAi::Die() {
    engine::Log::Info("Dead");
    StopRoutine(kTimerRoutine);
}

}  // namespace game
