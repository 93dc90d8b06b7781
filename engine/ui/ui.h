// UI: the data of the on-screen widgets the game drives — texts and images with a fill. This layer
// holds what a widget shows; drawing it (canvas, layout, fonts, sprites) belongs to the renderer,
// which reads these components. Needs: engine/core.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {

// A text element: what it reads and its colour.
class Text : public Behaviour {
    CS_TYPE(Text)
public:
    std::string text;
    Color color = Color::White();
};

// An image element: a sprite, a tint and how much of it is filled (bars, rings, progress).
class Image : public Behaviour {
    CS_TYPE(Image)
public:
    AssetPath sprite;
    // 0 shows nothing of a filled image, 1 all of it; kept as set (the renderer clamps).
    float fillAmount = 1.0f;
    Color color = Color::White();
};

// Adds the UI types to the type registry.
void RegisterUiTypes();

}  // namespace engine
