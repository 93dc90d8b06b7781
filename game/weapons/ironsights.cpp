// Ironsights: its description for the content and scripts.
#include "game/weapons/ironsights.h"

namespace game {

CS_DEFINE_TYPE(Ironsights, engine::Behaviour)
void Ironsights::Reflect(engine::TypeBuilder<Ironsights>& t) {
    t.Field("defaultFov", &Ironsights::defaultFov)
        .Field("zoomMode", &Ironsights::zoomMode)
        .Field("reloading", &Ironsights::reloading)
        .Field("dzAiming", &Ironsights::dzAiming);
}

}  // namespace game
