// Footsteps: its description for the content and scripts.
#include "game/player/footsteps.h"

namespace game {

CS_DEFINE_TYPE(Footsteps, engine::Behaviour)
void Footsteps::Reflect(engine::TypeBuilder<Footsteps>& t) {
    t.Field("materialType", &Footsteps::materialType)
        .Field("onTerrain", &Footsteps::onTerrain)
        .Field("dirtLand", &Footsteps::dirtLand)
        .Field("metalLand", &Footsteps::metalLand)
        .Field("woodLand", &Footsteps::woodLand)
        .Field("waterLand", &Footsteps::waterLand)
        .Field("stoneLand", &Footsteps::stoneLand);
}

}  // namespace game
