// MiniMapCam: the minimap camera of a mission. It looks down from its own height over the player's
// weapon holder (found a tenth of a second after creation, once the player's rig exists), follows it
// across the ground every frame and turns with its heading, so the map's top is always where the
// player looks. The camera on the same object draws into its small target texture, with the
// markers of engine/minimap over it, and the HUD's `mapImage` shows that texture; switching this
// object off switches the map off on the HUD too. While a sniper scope fills the view the map
// steps aside (and its camera rests), as the rifle's own model does.
//
//   {"name": "MiniMapCamera", "transform": {"position": [0, 80, 0], "rotation": [90, 0, 0]},
//    "components": [{"type": "Camera", "orthographic": true, "targetTextureSize": [192, 192]},
//                   {"type": "MinimapView"}, {"type": "MiniMapCam", "mapImage":
//                   "MissionCanvas/HUD/MiniMap/Map"}]}
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

#include <vector>

namespace engine {
class Image;
}

namespace game {

class SniperScope;

class MiniMapCam : public engine::Behaviour {
    CS_TYPE(MiniMapCam)
public:
    // Seconds after creation the target is looked for.
    static constexpr float kFindTargetDelay = 0.1f;

    engine::Ref<engine::Transform> target;
    // The HUD image showing the camera's picture; its object is shown while this component is enabled.
    engine::Ref<engine::Image> mapImage;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Takes the object carrying the scene's weapon inventory as the target.
    void FindTarget();

private:
    void ShowMap(bool show);
    bool AnyScopeUp() const;

    std::vector<engine::Ref<SniperScope>> scopes_;
    bool restingForScope_ = false;
};

}  // namespace game
