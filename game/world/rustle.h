// Ambience volumes: a fence that rattles and foliage that rustles when the player or an NPC pushes
// into them (a collider of the player's body, layer 11, or an NPC part, layer 13, entering the
// volume's trigger). The fence plays one of its own clips at its place; the foliage plays one of the
// player's footsteps' foliage clips on a short-range source of its own.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

class Footsteps;

// Whether `other` is a body that rustles what it passes: the player's or an NPC's.
bool Rustles(const engine::Collider* other);

class FenceRustle : public engine::Behaviour {
    CS_TYPE(FenceRustle)
public:
    std::vector<engine::AssetPath> fenceRustles;
    float rustleVol = 1.0f;

    void OnTriggerEnter(engine::Collider* other) override;
};

class FoliageRustle : public engine::Behaviour {
    CS_TYPE(FoliageRustle)
public:
    static constexpr float kHearingDistance = 10.0f;

    engine::Ref<engine::AudioSource> rustleFx;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Ref<Footsteps> footsteps_;
};

}  // namespace game
