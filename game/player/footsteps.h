// Footsteps: the surface under the player and the sounds of stepping and landing on it. Locomotion
// writes the surface it stands on (`materialType`, `onTerrain`) and plays the landing clips; this is
// what locomotion needs today: the step sounds join it with the camera work.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class Footsteps : public engine::Behaviour {
    CS_TYPE(Footsteps)
public:
    // The surface tag under the player ("Dirt", "Metal", "Wood", ...), written by locomotion.
    std::string materialType;
    // The player stands on the active terrain, written by locomotion.
    bool onTerrain = false;
    // Landing sounds by surface (designer), played by locomotion.
    engine::AssetPath dirtLand;
    engine::AssetPath metalLand;
    engine::AssetPath woodLand;
    engine::AssetPath waterLand;
    engine::AssetPath stoneLand;
};

}  // namespace game
