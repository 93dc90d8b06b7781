// BlastTarget: what a blast can hurt on the character layer (an NPC's body, one of its parts). The
// explosive finds the implementers on each object in reach and hands each the blast; it never names
// the NPC classes. A blast is nobody's shot: it carries no direction and counts as no player's hit.
#pragma once

#include "engine/math/math.h"

namespace engine {
class Transform;
}

namespace game {

struct Blast {
    float amount = 0.0f;
    engine::Vector3 centre{0.0f};
    // The exploding object.
    engine::Transform* source = nullptr;
};

class BlastTarget {
public:
    virtual void TakeBlast(const Blast& blast) = 0;

protected:
    ~BlastTarget() = default;
};

}  // namespace game
