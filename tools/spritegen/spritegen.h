// spritegen: the game's UI sprites, drawn from shapes — weapon silhouettes, the touch buttons'
// icons, the joystick, the health bar, the refill ring, the crosshair and hit marker, panels and
// small icons. Each sprite is a named drawing of a fixed size; the build writes them all as PNGs
// into the content's sprites/ folder with an index.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/spritegen/raster.h"

namespace spritegen {

struct SpriteDef {
    std::string name;  // written as sprites/NAME.png
    int width = 0, height = 0;
    std::function<void(Image&)> draw;
};

const std::vector<SpriteDef>& Catalogue();
Image Draw(const SpriteDef& sprite);

// Writes every sprite and sprites' index.json into `folder`; false with the reason on failure.
bool GenerateAll(const std::string& folder, std::string& error);

}  // namespace spritegen
