// Minimap: the markers that show objects on the minimap, and the view that draws them. A
// MinimapMarker on an object (an NPC's model, the player, the cell) is drawn as a sprite of its colour
// and size by every camera with a MinimapView, over what the camera drew (a minimap camera draws
// into its small target texture, which the HUD shows). A dead NPC switches its marker off. Needs:
// engine/core, engine/render (the camera's 2D pass), engine/ui (sprites).
//
//   {"type": "MinimapMarker", "markerSprite": "sprites/minimap_dot.png", "markerColor": "#e03030",
//   "markerSize": 3}
//   {"type": "Camera", "orthographic": true, "targetTextureSize": [192, 192]}, {"type": "MinimapView"}
//
//   if (auto* marker = body->GetComponentInChildren<engine::MinimapMarker>()) marker->SetEnabled(false);
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {

class Camera;
class Canvas2D;

class MinimapMarker : public Behaviour {
    CS_TYPE(MinimapMarker)
public:
    // Shown on the minimap while set (and the component is enabled on an active object).
    bool isActive = true;
    // Empty: a soft round dot.
    AssetPath markerSprite;
    Color markerColor = Color::White();
    // Metres across on the map (a map that shows more of the world shows it smaller).
    float markerSize = 1.0f;
    // The marker turns with its object's heading; the sprite's top is the object's forward.
    bool rotateWithObject = false;
    // Off the map, the marker waits on the map's edge in its direction (the goal the player seeks).
    bool keepOnEdge = false;
    // Markers draw in increasing order: the player's above the crowd.
    int drawOrder = 0;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the minimap draws it now.
    bool Shown() const { return isActive && isActiveAndEnabled(); }

    // The enabled markers, in the order they were enabled; valid until a marker is enabled or disabled.
    static const std::vector<MinimapMarker*>& Enabled();
};

// On a camera's object: that camera draws the shown markers over its picture, each at its object's
// place as the camera sees it. A marker is never drawn smaller than `minimumPixels`.
class MinimapView : public Behaviour {
    CS_TYPE(MinimapView)
public:
    float minimumPixels = 5.0f;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

    // Draws the shown markers for `camera` into `canvas`, in the camera's pixels.
    void DrawMarkers(const Camera& camera, Canvas2D& canvas);

    // Where a marker lands: its centre in the camera's pixels, its size in pixels, the direction its
    // top points on the map (unit; up when it does not turn), and whether it is within the view.
    struct Placement {
        Vector2 centre{0.0f};
        float size = 0.0f;
        Vector2 up{0.0f, 1.0f};
        bool visible = false;
    };
    Placement Place(const Camera& camera, const MinimapMarker& marker) const;

private:
    std::vector<MinimapMarker*> order_;  // kept between frames to spare an allocation
};

// Registers MinimapMarker and MinimapView with the type registry.
void RegisterMinimapTypes();

}  // namespace engine
