// AI: see ai.h.
#include "game/enemies/ai.h"

namespace game {

CS_DEFINE_TYPE(AI, engine::Behaviour)
void AI::Reflect(engine::TypeBuilder<AI>& t) { t.Field("factionNum", &AI::factionNum); }

}  // namespace game
