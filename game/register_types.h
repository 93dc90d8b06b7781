// The game's component types: registering them lets scenes, delayed calls and scripts name them.
#pragma once

namespace game {

// Adds every game component type (and the engine widget and touch-kit types the game's scenes use)
// to the type registry. Call once the Engine exists.
void RegisterGameTypes();

// Each subsystem with many types keeps its own list, next to its types.
void RegisterWeaponTypes();
void RegisterEnemyTypes();
void RegisterWorldTypes();
void RegisterMenuTypes();

}  // namespace game
