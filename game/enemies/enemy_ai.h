// EnemyAi: the simple stationary enemy of the mission objects (a turret, a rooted alien). From the
// moment it is enabled it hurts the player by 1 hit point on a timer — 1 s after enabling, then every
// 3 s — and it keeps turning its forward axis towards its target (the player's body when the designer
// names none) at `speed` radians per second. A headshot ends it for good (CharacterDamage::HeadShot
// calls Die; a player's shot on its object, tagged "Head", is one), and disabling its object pauses
// it. The player is hurt through the body the player component publishes (Current<PlayerBody>).
//
//   {"type": "EnemyAi", "speed": 1.5, "target": "Player/Player"}
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class CharacterDamage;

class EnemyAi : public engine::Behaviour {
    CS_TYPE(EnemyAi)
public:
    // The name the attack timer routines run under.
    static constexpr const char* kTimerRoutine = "StartAnimations";
    static constexpr float kFirstHitDelay = 1.0f;  // seconds from enabling to the first hit
    static constexpr float kHitRecovery = 2.0f;    // seconds after a hit before the next wind-up
    static constexpr float kHitDamage = 1.0f;

    float speed = 0.0f;  // turn rate, radians per second
    engine::Ref<engine::Transform> target;
    engine::Ref<CharacterDamage> CharacterDamageComponent;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // One hit on the player.
    void HurtPlayer();
    // Stops the attack timer for good: enabling the object again does not wake a dead enemy.
    void Die();
    bool dead() const { return dead_; }

private:
    engine::Routine StartAnimations();
    bool dead_ = false;
};

namespace detail {
// `from` turned towards `to` by at most `maxRadians`, keeping the length of `from`; when the two
// point opposite ways it turns about `up`.
engine::Vector3 RotateTowards(const engine::Vector3& from, const engine::Vector3& to, float maxRadians,
                              const engine::Vector3& up = engine::Vector3(0.0f, 1.0f, 0.0f));
}  // namespace detail

}  // namespace game
