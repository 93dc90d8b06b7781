// EnemyAi: see enemy_ai.h.
#include "game/enemies/enemy_ai.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/common/current.h"
#include "game/common/player_view.h"
#include "game/enemies/character_damage.h"

namespace game {

// Two independent parts share dead_: a timer routine that hurts the player, and Update, which
// turns the enemy. Die ends both, while disabling only stops the timer until OnEnable starts it
// afresh.
CS_DEFINE_TYPE(EnemyAi, engine::Behaviour)
void EnemyAi::Reflect(engine::TypeBuilder<EnemyAi>& t) {
    t.Field("speed", &EnemyAi::speed)
        .Field("target", &EnemyAi::target)
        .Method("Die", &EnemyAi::Die)
        .Method("HurtPlayer", &EnemyAi::HurtPlayer);
}

bool EnemyAi::Validate(std::string& error) const {
    if (!std::isfinite(speed) || speed < 0.0f) return error = "speed must be a turn rate of 0 or more", false;
    return true;
}

void EnemyAi::OnEnable() {
    CharacterDamageComponent = GetComponent<CharacterDamage>();
    // A dead enemy still gets its component reference, but no new timer.
    if (dead_) return;
    // One timer at a time, however often the component is switched on and off.
    StopRoutine(kTimerRoutine);
    StartRoutine(kTimerRoutine, StartAnimations());
}

void EnemyAi::OnDisable() {
    StopRoutine(kTimerRoutine);
}

// With delays of 1 and 2 seconds the hits fall at 1, 4 and 7 seconds after enabling. The loop has
// no end of its own and relies on StopRoutine.
engine::Routine EnemyAi::StartAnimations() {
    while (true) {
        co_await engine::Seconds(kFirstHitDelay);
        HurtPlayer();
        co_await engine::Seconds(kHitRecovery);
    }
}

void EnemyAi::HurtPlayer() {
    // While no player is published the hit is simply lost and the timer runs on.
    if (PlayerBody* player = Current<PlayerBody>::Get()) player->ApplyDamage(kHitDamage, transform(), false);
}

void EnemyAi::Die() {
    engine::Log::Info("Dead");
    dead_ = true;
    StopRoutine(kTimerRoutine);
}

void EnemyAi::Update() {
    if (dead_) return;
    const engine::Transform* goal = target.Get();
    if (!goal)
        if (const PlayerBody* player = Current<PlayerBody>::Get(); player && player->Body())
            goal = player->Body()->transform();
    if (!goal) return;
    engine::Transform* self = transform();
    const engine::Vector3 own = self->localPosition();
    const engine::Vector3 aim = goal->localPosition();
    // Taking the enemy's own height for the goal keeps the turn level.
    const engine::Vector3 direction = engine::Vector3(aim.x, own.y, aim.z) - own;
    // A goal straight above, below or at the enemy gives no direction to turn to, so the rotation
    // stays.
    if (engine::Math::SqrMagnitude(direction) < engine::Math::Epsilon) return;
    const engine::Vector3 forward = self->localRotation() * engine::Vector3(0.0f, 0.0f, 1.0f);
    // At a speed of 1.5 and a frame of 0.02 seconds the turn is at most 0.03 radians.
    const engine::Vector3 turned = detail::RotateTowards(forward, engine::Math::Normalized(direction),
                                                         speed * engine::Time::deltaTime());
    self->SetLocalRotation(engine::Math::LookRotation(turned));
}

engine::Vector3 detail::RotateTowards(const engine::Vector3& from, const engine::Vector3& to,
                                      float maxRadians, const engine::Vector3& up) {
    const float length = glm::length(from);
    const engine::Vector3 a = engine::Math::Normalized(from), b = engine::Math::Normalized(to);
    if (length < engine::Math::Epsilon || glm::dot(b, b) < 0.5f) return from;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // Returning the goal direction itself avoids overshooting and swinging back and forth around
    // it.
    if (angle <= maxRadians) return b * length;
    engine::Vector3 axis = glm::cross(a, b);
    // Opposite directions: any axis square to `from` turns it; `up` (or what of it is square to
    // `from`) keeps a level turret level.
    if (glm::dot(axis, axis) < 1e-10f) axis = engine::Math::ProjectOnPlane(up, a);
    // Reached when `up` is parallel to `from`. The x axis serves unless `from` lies mostly along
    // it, so the cross product cannot vanish.
    if (glm::dot(axis, axis) < 1e-10f)
        axis = glm::cross(a, std::abs(a.x) < 0.9f ? engine::Vector3(1, 0, 0) : engine::Vector3(0, 0, 1));
    return glm::angleAxis(maxRadians, engine::Math::Normalized(axis)) * a * length;
}

}  // namespace game
