// AppleFall: its description for the content and scripts, and the hit that drops it.
#include "game/world/apple_fall.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace game {

namespace {
// The falling sound's pitch is drawn from this share of the time scale up to the time scale: at a
// time scale of 0.5, from 0.375 to 0.5.
constexpr float kFallPitchLow = 0.75f;
}

CS_DEFINE_TYPE(AppleFall, engine::Behaviour)
void AppleFall::Reflect(engine::TypeBuilder<AppleFall>& t) {
    t.Field("damageTaken", &AppleFall::damageTaken).Method("ApplyDamage", &AppleFall::ApplyDamage);
}

void AppleFall::ApplyDamage(float damage) {
    damageTaken += damage;
    Fall();
}

void AppleFall::OnCollisionEnter(const engine::Collision&) {
    Fall();
}

void AppleFall::Fall() {
    engine::Rigidbody* body = gameObject()->GetComponent<engine::Rigidbody>();
    // The body's gravity switch is the whole state: once it is on, later hits and collisions end
    // here and the sound is not restarted. A fruit without a body takes damage but cannot fall.
    if (!body || body->useGravity()) return;
    if (auto* sound = gameObject()->GetComponent<engine::AudioSource>()) {
        const float scale = engine::Time::timeScale();
        sound->pitch = engine::Random::Range(kFallPitchLow * scale, scale);
        sound->Play();
    }
    body->SetUseGravity(true);
    // A hanging body may have gone to sleep; waking it lets the gravity just switched on take hold
    // at once.
    body->WakeUp();
}

bool AppleFall::falling() const {
    engine::Rigidbody* body = gameObject()->GetComponent<engine::Rigidbody>();
    return body && body->useGravity();
}

}  // namespace game
