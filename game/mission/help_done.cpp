/*
 * Registers HelpDone as a component type with its `right` flag reflected.
 */
#include "game/mission/help_done.h"

namespace game {

CS_DEFINE_TYPE(HelpDone, engine::Behaviour)
void HelpDone::Reflect(engine::TypeBuilder<HelpDone>& t) {
    t.Field("right", &HelpDone::right);
}

}  // namespace game
