// ArrowObject: a launched arrow. The launch initialises it and sets how hard it was drawn
// (`velFactor`, `damageAddAmt`), where it returns (`objectPoolIndex`) and how long it stays hidden
// after leaving the bow (`visibleDelay`). It flies along its velocity, looking a little ahead with a
// ray; what the ray meets it sticks into (following a moving body through a holder object), hurts,
// and it becomes an ammunition pickup the player can collect until `waitDuration` has passed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class ArrowObject : public engine::Behaviour {
    CS_TYPE(ArrowObject)
public:
    float damage = 50.0f;
    // Extra damage at full draw, and the share of it this arrow carries (set at launch).
    float damageAdd = 20.0f;
    float damageAddAmt = 0.0f;
    float force = 3.0f;
    float waitDuration = 30.0f;
    float hitCheckDist = 0.4f;
    float velFactor = 0.0f;
    float visibleDelay = 0.0f;
    int rayMask = -1;
    engine::Vector3 scale{1.0f, 1.0f, 1.0f};
    engine::Vector3 initialColSize{0.05f, 0.05f, 0.8f};
    int objectPoolIndex = 0;
    // It has stuck into something; it has been let go to fall freely.
    bool hit = false;
    bool falling = false;
    float hitTime = 0.0f;
    float startTime = 0.0f;

    bool Validate(std::string& error) const override;
    void Update() override;
    // A fresh flight: not stuck, not falling, hidden, a trigger, launched now.
    void InitializeProjectile();
    // Sticks into what the look-ahead ray met and hurts it.
    void HitTarget();

    // Lets every arrow stuck in `root`'s hierarchy (inactive ones too) fall freely as a usable
    // pickup: detached, physical again, its box collider solid. Called when what holds them goes.
    static void ReleaseStuckIn(engine::GameObject* root);

private:
    // Puts the arrow back under the pool's object and drops the holder of its last flight.
    void LeaveHolder();
    void Hurt(engine::GameObject* go, float amount);
    void ShowMeshes(bool show);

    std::vector<engine::Ref<engine::MeshRenderer>> meshes_;
    bool hidden_ = false;

    engine::Ref<engine::Collider> hitCol;
    engine::Ref<engine::GameObject> emptyObject;
    engine::RaycastHit arrowRayHit;
};

}  // namespace game
