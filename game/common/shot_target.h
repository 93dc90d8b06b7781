// ShotTarget: what a player's shot or strike can hurt on the character layer (an NPC's body, one of
// its parts). The weapon finds the implementers on the object it hit and hands each the shot; it
// never names the NPC classes.
#pragma once

#include "engine/math/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

struct PlayerShot {
    float amount = 0.0f;
    engine::Vector3 direction{0.0f};
    // Where the shot came from (the camera), and the weapon that fired it.
    engine::Vector3 from{0.0f};
    engine::Transform* attacker = nullptr;
};

class ShotTarget {
public:
    // Whole characters take a shot before their parts do.
    enum class Stage { Whole, Part };
    virtual Stage ShotStage() const = 0;
    // Takes the shot; whether it hurt (the hit marker shows).
    virtual bool TakeShot(const PlayerShot& shot) = 0;

protected:
    ~ShotTarget() = default;
};

// Hands `shot` to every ShotTarget on `go`, wholes first; calls `onHurt` after each one it hurt.
template <class F>
void DeliverShot(const engine::GameObject& go, const PlayerShot& shot, F&& onHurt);

}  // namespace game

#include "engine/core/game_object.h"

namespace game {

template <class F>
void DeliverShot(const engine::GameObject& go, const PlayerShot& shot, F&& onHurt) {
    for (const ShotTarget::Stage stage : {ShotTarget::Stage::Whole, ShotTarget::Stage::Part})
        for (const auto& c : go.components())
            if (auto* target = dynamic_cast<ShotTarget*>(c.get()); target && target->ShotStage() == stage)
                if (target->TakeShot(shot)) onHurt();
}

}  // namespace game
