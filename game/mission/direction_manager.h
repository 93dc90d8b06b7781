// DirectionManager and ArrowCam: the arrow that shows the player the way to the energy cell of the
// mission. The arrow rig follows the player's view (DirectionManager copies the view onto its own
// object every frame) and turns its arrow to point level at the cell, so it says where to go however
// the player looks up or down. ArrowCam is the camera that draws the rig's layer, and nothing else,
// over the world and under the HUD: walls never hide the arrow. A mission without a cell shows none.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class DirectionManager : public engine::Behaviour {
    CS_TYPE(DirectionManager)
public:
    static inline engine::Ref<DirectionManager> instance;

    engine::Ref<engine::Transform> Player;  // the view the rig follows
    engine::Ref<engine::GameObject> ArrowObj;
    engine::Ref<engine::Transform> Target;  // the cell's transform, found at creation
    engine::Vector3 LookPos{0.0f};          // the point the arrow looks at now
    // Risen over the HUD at the start of a mission with a cell, for a player new to the arrow.
    std::string startHint;
    float startHintTime = 4.0f;  // seconds of game time

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowArrow(bool show);

private:
    // The active level's cell, when the mission has one.
    void FindTarget();
};

class ArrowCam : public engine::Behaviour {
    CS_TYPE(ArrowCam)
public:
    engine::Ref<engine::Transform> Player;

    bool Validate(std::string& error) const override;
    // In the same phase as the rig, so that both take the same view and the arrow keeps its place
    // on screen.
    void Update() override;
};

}  // namespace game
