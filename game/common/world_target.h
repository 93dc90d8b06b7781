// WorldTarget: a world object a hit can damage on the default and breakable layers (a hanging fruit,
// a breakable prop, a mine). Shots, strikes and blasts find the implementers on the object they hit
// and never name the world classes, so the world pieces can sit above the weapons and the NPCs.
#pragma once

namespace game {

class WorldTarget {
public:
    // Which targets on one object take a hit: every Loose one (a fruit falls whatever else is on its
    // object), and of the others only the first in this order.
    enum class Kind { Loose, Breakable, Explosive, Mine };
    virtual Kind WorldTargetKind() const = 0;
    virtual void TakeWorldHit(float amount) = 0;

protected:
    ~WorldTarget() = default;
};

}  // namespace game
