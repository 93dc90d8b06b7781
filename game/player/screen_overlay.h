// Screen overlays: the pain flash and the level fade cover the whole screen with one colour, shown
// through a screen texture on the overlay layer whose tint alone sets how much of it shows.
#pragma once

#include <memory>

#include "engine/math/math.h"

namespace engine {
class Behaviour;
class ScreenTexture;
class Texture;
}  // namespace engine

namespace game {

// Paints `texture`'s pixel (0, 0) an opaque `color`, puts `owner`'s object on the overlay layer at the
// middle of the screen and shows the texture on its screen texture (added when it has none).
engine::ScreenTexture* CoverScreen(engine::Behaviour& owner, engine::Color color,
                                   std::shared_ptr<engine::Texture> texture);

}  // namespace game
