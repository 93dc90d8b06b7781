// WorldRecenter: keeps the player near the world's origin, where floats are precise enough for the
// physics and the picture. On the player (or whatever it should follow): after each frame's movement,
// once its object is further than `threshold` from the origin, the whole world moves back by the
// object's position, screen overlays (layer 14) excepted. The engine moves along what it holds in
// world coordinates (the navigation mesh's placement, bodies, particles, sound); the game's own
// remembered positions (the camera's smoothing, the fall's start height, an elevator's upper turn,
// where NPCs stand watch and last saw their target) follow through the OriginShifted event.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class WorldRecenter : public engine::Behaviour {
    CS_TYPE(WorldRecenter)
public:
    // Distance from the origin that triggers a shift.
    float threshold = 700.0f;
    // The level has no terrain of its own to rebuild after a shift: its ground is plain colliders
    // and meshes, which move with their objects. Kept for content that sets it.
    bool refreshTerrain = true;
    // Game time of the last shift.
    float worldRecenterTime = 0.0f;

    bool Validate(std::string& error) const override;
    void LateUpdate() override;
};

}  // namespace game
