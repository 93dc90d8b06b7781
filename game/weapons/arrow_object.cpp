// ArrowObject: its description for the content and scripts, and the start of a flight.
#include "game/weapons/arrow_object.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace game {

CS_DEFINE_TYPE(ArrowObject, engine::Behaviour)
void ArrowObject::Reflect(engine::TypeBuilder<ArrowObject>& t) {
    t.Field("damage", &ArrowObject::damage)
        .Field("damageAdd", &ArrowObject::damageAdd)
        .Field("force", &ArrowObject::force)
        .Field("waitDuration", &ArrowObject::waitDuration)
        .Field("hitCheckDist", &ArrowObject::hitCheckDist)
        .Field("rayMask", &ArrowObject::rayMask)
        .Field("scale", &ArrowObject::scale)
        .Field("initialColSize", &ArrowObject::initialColSize)
        .Field("objectPoolIndex", &ArrowObject::objectPoolIndex)
        .Field("hit", &ArrowObject::hit)
        .Field("falling", &ArrowObject::falling)
        .Method("InitializeProjectile", &ArrowObject::InitializeProjectile);
}

void ArrowObject::InitializeProjectile() {
    hit = false;
    falling = false;
    startTime = engine::Time::time();
    hitTime = 0.0f;
}

void ArrowObject::ReleaseStuckIn(engine::GameObject* root) {
    if (!root) return;
    std::vector<ArrowObject*> arrows;
    root->GetComponentsInChildren(arrows, true);
    for (ArrowObject* arrow : arrows) {
        engine::GameObject* go = arrow->gameObject();
        go->transform()->SetParent(nullptr, true);
        if (auto* body = go->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
        if (auto* box = go->GetComponent<engine::BoxCollider>()) box->SetIsTrigger(false);
        go->SetTag("Usable");
        arrow->falling = true;
    }
}

}  // namespace game
