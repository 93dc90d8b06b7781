// ShellEjection: an ejected shell's spin, release, clink and return to the pool.
#include "game/weapons/shell_ejection.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Random = engine::Random;

// Runs a pooled shell through one life on game-time deadlines counted from startTime.
// InitializeShell resets the state and picks the parent time, Update calls Release when that has
// passed and later gives the object back, and OnCollisionEnter plays at most one sound in between.
// Because the same object is used again, InitializeShell must run at every ejection, after the
// weapon has filled in the references.
CS_DEFINE_TYPE(ShellEjection, engine::Behaviour)
void ShellEjection::Reflect(engine::TypeBuilder<ShellEjection>& t) {
    // Only the two designer settings are described; the rest is set anew for each ejection.
    t.Field("shellSounds", &ShellEjection::shellSounds).Field("soundVolume", &ShellEjection::soundVolume);
}

void ShellEjection::InitializeShell() {
    startTime = engine::Time::time();
    released = false;
    soundPlayed = false;
    parentTime = 0.5f;
    if (PlayerWeapons* inv = PlayerWeapons::instance.Get()) {
        // Free aim is tested first, so it wins when slow motion is also on. Without an inventory
        // the 0.5 seconds above stand.
        if (dzAiming)
            parentTime = inv->ShellParentTimes().freeAim;
        else if (engine::Time::timeScale() < 1.0f)
            parentTime = inv->ShellParentTimes().slowMotion;
        else
            parentTime = inv->ShellParentTimes().normal;
    }
    engine::Rigidbody* body = RBComponent.Get();
    const WeaponBehavior* weapon = WeaponBehaviorComponent.Get();
    if (body && weapon) {
        // The random factors lie between -1 and 1, so the shell may turn either way: a
        // shellRotateUp of 2 gives an X torque from -2 to 2.
        const engine::Vector3 spin(Random::Range(-1.0f, 1.0f) * weapon->ShellFields().shellRotateUp,
                                   Random::Range(-1.0f, 1.0f) * weapon->ShellFields().shellRotateSide, 0.0f);
        body->AddRelativeTorque(spin, engine::ForceMode::Impulse);
    }
}

void ShellEjection::Release() {
    released = true;
    transform()->SetParent(nullptr, true);
    engine::Rigidbody* body = RBComponent.Get();
    // The player's velocity is added to the shell's own, which keeps the push from the ejection.
    if (engine::Rigidbody* player = PlayerRigidbody.Get(); body && player)
        body->SetVelocity(body->velocity() + player->velocity());
}

void ShellEjection::Update() {
    const float now = engine::Time::time();
    // Ejected at 10 with a parent time of 0.5 and a duration of 5, the shell goes free on the
    // first update after 10.5 and is given back on the first after 15.
    if (!released && now > startTime + parentTime) Release();
    const WeaponBehavior* weapon = WeaponBehaviorComponent.Get();
    const float duration = weapon ? static_cast<float>(weapon->ShellFields().shellDuration) : 5.0f;
    if (now > startTime + duration) {
        // Reached when the duration is no longer than the parent time: the shell must leave the
        // weapon before the pool takes it back.
        if (!released) Release();
        if (MirrObjectPool* pool = MirrObjectPool::instance.Get())
            pool->RecyclePooledObj(objectPoolIndex, gameObject());
        else
            gameObject()->SetActive(false);
    }
}

void ShellEjection::OnCollisionEnter(const engine::Collision& /*collision*/) {
    // Contacts made while the shell is still parented count too, and use up its one sound.
    if (soundPlayed || shellSounds.empty()) return;
    soundPlayed = true;
    // The index relies on the integer Range leaving out its upper bound: three sounds must give 0
    // to 2.
    const engine::AssetPath& clip =
        shellSounds[static_cast<size_t>(Random::Range(0, static_cast<int>(shellSounds.size())))];
    if (engine::AudioSource* source = gameObject()->GetComponent<engine::AudioSource>()) {
        source->PlayOneShot(clip, soundVolume);
    } else {
        PlayAudioAtPos::PlayClipAt(clip, transform()->position(), soundVolume, 1.0f, 1.0f, 1.0f, 500.0f);
    }
}

}  // namespace game
