// Minimap: the marker that shows an object on the minimap. A MinimapMarker on an object (an NPC's
// model, a pickup) is drawn by the minimap camera as a sprite of its colour and size while the
// marker is active; a dead NPC switches its marker off. Needs: engine/core.
//
//   {"type": "MinimapMarker", "markerSprite": "sprites/dot.png", "markerColor": "#e03030", "markerSize": 1}
//
//   if (auto* marker = body->GetComponentInChildren<engine::MinimapMarker>()) marker->SetEnabled(false);
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {

class MinimapMarker : public Behaviour {
    CS_TYPE(MinimapMarker)
public:
    // Shown on the minimap while set (and the component is enabled on an active object).
    bool isActive = true;
    AssetPath markerSprite;
    Color markerColor = Color::White();
    float markerSize = 1.0f;
    // The marker turns with its object's yaw.
    bool rotateWithObject = false;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the minimap draws it now.
    bool Shown() const { return isActive && isActiveAndEnabled(); }

    // The enabled markers, in the order they were enabled; valid until a marker is enabled or disabled.
    static const std::vector<MinimapMarker*>& Enabled();
};

// Registers MinimapMarker with the type registry.
void RegisterMinimapTypes();

}  // namespace engine
