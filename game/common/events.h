// The game's events: what one subsystem tells the others without knowing who listens. Weapons
// publish shots and ammunition changes, the player and the NPCs publish damage and kills, the walker
// publishes the noises it makes; the mission manager and the HUD listen. Each event is a plain value
// delivered at once, on the main thread, in subscription order (see event_channel.h).
#pragma once

#include "engine/math/math.h"
#include "game/common/event_channel.h"

namespace engine {
class GameObject;
}

namespace game {

// A weapon in the player's hands went off, or swung.
struct ShotFired {
    engine::Vector3 position{0.0f};
    float time = 0.0f;
    // Suppressed shots do not carry to the NPCs' ears.
    bool silent = false;
    bool melee = false;
};

// A sound the player's body made in the world (a jump, a landing), at its loudness.
struct NoiseMade {
    engine::Vector3 position{0.0f};
    float volume = 0.0f;
};

// Hit points taken from (or, for a negative amount, given back to) a character.
struct DamageDealt {
    engine::GameObject* target = nullptr;
    float amount = 0.0f;
    // The player's hit points changed (by damage or healing): the health readouts follow.
    bool toPlayer = false;
    // A hit on an NPC's head.
    bool headShot = false;
    // Where the attacker stood when it dealt the damage, when there was one (the HUD points there).
    bool fromAttacker = false;
    engine::Vector3 attackerPosition{0.0f};
};

// An enemy went down. It is reported twice: once when its hit points run out (`Fell`: kept for the
// log) and once when its death is played out (`Counted`: the kill that counts towards the target).
struct KillReported {
    enum class Stage { Fell, Counted };
    engine::GameObject* victim = nullptr;
    Stage stage = Stage::Fell;
};

// The weapon in hand's ammunition changed.
struct AmmoChanged {
    enum class Kind {
        // `bulletsLeft` and `ammo` hold the gun's figures. The gun in hand reports them every frame,
        // so a readout that starts late is right at once.
        Count,
        // A grenade was thrown: the grenade count changed.
        Grenades,
        // The trigger was pulled with nothing left to fire.
        Empty,
    };
    Kind kind = Kind::Count;
    int bulletsLeft = 0;
    int ammo = 0;
};

// The mission's objective was taken (the energy cell collected): every NPC stops hunting the player.
struct HuntCalledOff {};

// The world moved by `shift` (WorldRecenter): whoever remembers world positions moves them along.
struct OriginShifted {
    engine::Vector3 shift{0.0f};
};

// The camera, the walker, the NPCs' registry and every elevator listen for the origin shift.
inline constexpr std::size_t kShiftListeners = 64;

// Every NPC awake listens for shots; a wave brings thirty and more.
inline constexpr std::size_t kShotListeners = 128;

struct GameEvents {
    EventChannel<ShotFired, kShotListeners> shotFired;
    EventChannel<NoiseMade> noiseMade;
    EventChannel<DamageDealt> damageDealt;
    EventChannel<KillReported> killReported;
    EventChannel<AmmoChanged> ammoChanged;
    EventChannel<HuntCalledOff> huntCalledOff;
    EventChannel<OriginShifted, kShiftListeners> originShifted;
};

// The channels of the running game. Main thread only.
GameEvents& Events();

}  // namespace game
