// Layers: the physics layers the game's code tests by number, under the names content/layers.json
// gives them (content writes "layer": "NpcPart", "bulletMask": ["World", "NpcPart"]). The numbers
// are fixed: scenes, masks and the rules that dispatch hits by layer all agree on them, and a test
// holds the content table to these values.
//
//   if (collider->gameObject()->layer() == Layers::kNpcPart) ...
//   Physics::Raycast(from, dir, hit, range, Layers::Bit(Layers::kWorld) | Layers::Bit(Layers::kNpcPart));
#pragma once

namespace game::Layers {

inline constexpr int kWorld = 0;          // level geometry and other world objects
inline constexpr int kBreakable = 1;      // breakable objects
inline constexpr int kIgnoreRaycast = 2;  // never hit by rays
inline constexpr int kWater = 4;          // water surfaces
inline constexpr int kDebris = 8;         // loose debris, kept off the player and the NPCs
inline constexpr int kNoMark = 9;         // takes no bullet marks (the marks themselves)
inline constexpr int kGround = 10;        // ground NPCs may be sent to
inline constexpr int kPlayer = 11;        // the player's body
inline constexpr int kShell = 12;         // ejected shell casings
inline constexpr int kNpcPart = 13;       // NPC body parts
inline constexpr int kOverlay = 14;       // screen overlays (fades, flashes)
inline constexpr int kPlayerLean = 20;    // the player's lean collider

constexpr int Bit(int layer) {
    return 1 << layer;
}

}  // namespace game::Layers
