// PrefabModel: shows a prefab's look on a page — its meshes and lights, none of its behaviour — so
// the shop's stand carries the very weapons the player will hold in the mission.
//
//   {"name": "Shotgun", "components": [{"type": "PrefabModel", "prefab": "weapons/Shotgun"}]}
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class PrefabModel : public engine::Behaviour {
    CS_TYPE(PrefabModel)
public:
    std::string prefab;  // under content/prefabs, without ".json"
    // The prefab's own place is its place in the player's hands; the model is centred on its object
    // instead, turned and scaled for the stand.
    bool centre = true;

    void Awake() override;
};

}  // namespace game
