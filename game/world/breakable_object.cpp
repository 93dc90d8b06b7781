// BreakableObject: the damage it takes and the break.
#include "game/world/breakable_object.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/world/world_links.h"

namespace game {

namespace {
constexpr float kReleaseInterval = 0.1f;
// The break sound's pitch is drawn from this share of the time scale up to the time scale.
constexpr float kBreakPitchLow = 0.95f;
}  // namespace

CS_DEFINE_TYPE(BreakableObject, engine::Behaviour)
void BreakableObject::Reflect(engine::TypeBuilder<BreakableObject>& t) {
    t.Field("hitPoints", &BreakableObject::hitPoints)
        .Field("broken", &BreakableObject::broken)
        .Method("ApplyDamage", &BreakableObject::ApplyDamage);
}

void BreakableObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    // A hit that leaves more than 0 does nothing else: 150 less 100 leaves 50, and a second 100
    // gives -50 and breaks it. Later hits still lower the hit points, but `broken` keeps the sound
    // and the routine from starting twice.
    if (hitPoints > 0.0f || broken) return;
    // Must be set before the routine starts, because ReleaseStuck runs only while it is true.
    broken = true;
    const float scale = engine::Time::timeScale();
    if (auto* sound = gameObject()->GetComponent<engine::AudioSource>()) {
        sound->pitch = engine::Random::Range(kBreakPitchLow * scale, scale);
        sound->Play();
    }
    // Only the mesh and the box go off; the object stays active, since the break sound and the
    // routine run on it.
    if (auto* mesh = gameObject()->GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(false);
    if (auto* box = gameObject()->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    StartRoutine("ReleaseStuck", ReleaseStuck());
}

engine::Routine BreakableObject::ReleaseStuck() {
    // Nothing in this class clears `broken`, so the loop lasts as long as the object does.
    while (broken) {
        FreePooledObjects(gameObject());
        co_await engine::Seconds(kReleaseInterval);
    }
}

}  // namespace game
