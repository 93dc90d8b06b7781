// What the player's use ray finds where it rests: an NPC (whole, or one of its body parts), the
// registry that passes group move orders to following allies, and pickups that choose the crosshair
// shown over them. The AI, the registry and the pickups implement these; the player finds them on
// the object it hit through FindInterface and never names their classes.
#pragma once

#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "game/common/interface_ref.h"

namespace game {

// One NPC as the use ray sees it.
class NpcUnderRay {
public:
    // The player stood behind the NPC unseen at its last sight check: a melee strike now is a back-stab.
    virtual bool PlayerIsBehind() const = 0;
    // Its hit points are above 0.
    virtual bool Alive() const = 0;
    // An ally (faction 1) that follows or holds when the player uses it, and is enabled.
    virtual bool TakesOrders() const = 0;
    // The player used it: follow, or hold where it stands.
    virtual void CommandNPC() = 0;

protected:
    ~NpcUnderRay() = default;
};

// A body part of an NPC: the ray hits parts, and a part names its NPC.
class NpcBodyPart {
public:
    virtual InterfaceRef<NpcUnderRay> PartOwner() const = 0;

protected:
    ~NpcBodyPart() = default;
};

// The NPC found on `go`: its own AI, or the NPC whose body part it is; null for anything else.
inline InterfaceRef<NpcUnderRay> NpcOn(const engine::GameObject* go) {
    if (InterfaceRef<NpcUnderRay> npc = FindInterfaceRef<NpcUnderRay>(go)) return npc;
    if (const NpcBodyPart* part = FindInterface<NpcBodyPart>(go)) return part->PartOwner();
    return nullptr;
}

// The group move order: every ally that follows the player (or is on its way to an ordered point)
// runs to `position`.
class FollowerOrders {
public:
    virtual void MoveFolowingNpcs(engine::Vector3 position) = 0;

protected:
    ~FollowerOrders() = default;
};

// A pickup that says which crosshair the use ray shows over it.
class PickupReticleSource {
public:
    enum class Reticle {
        // The pickup's own reticle (the generic pickup reticle when it names none).
        Own,
        // The player has it and the pickup stays: taking it gives nothing.
        NoPickup,
        // The inventory is full: taking it throws out a carried weapon.
        Swap,
    };
    virtual Reticle PickupReticle() = 0;
    // Empty: the player's generic pickup reticle.
    virtual engine::AssetPath OwnReticle() const = 0;

protected:
    ~PickupReticleSource() = default;
};

}  // namespace game
