// RemoveBody: see remove_body.h.
#include "game/enemies/remove_body.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/enemies/by_name.h"

namespace game {

CS_DEFINE_TYPE(RemoveBody, engine::Behaviour)
void RemoveBody::Reflect(engine::TypeBuilder<RemoveBody>& t) {
    t.Field("bodyStayTime", &RemoveBody::bodyStayTime).Field("GunPickup", &RemoveBody::GunPickup);
}

bool RemoveBody::Validate(std::string& error) const {
    if (bodyStayTime < 0.0f) return error = "bodyStayTime must not be negative", false;
    return true;
}

void RemoveBody::Start() {
    // Start runs at the first enabling: a remover disabled while its NPC lives starts counting when
    // the death enables it.
    startTime = engine::Time::time();
}

void RemoveBody::FixedUpdate() {
    if (IsDestroying() || gameObject()->IsDestroying()) return;
    if (engine::Time::time() < startTime + bodyStayTime) return;
    if (engine::GameObject* gun = GunPickup.Get()) gun->transform()->SetParent(nullptr);
    ReleaseStuckArrows(gameObject());
    engine::Destroy(gameObject());
    engine::Log::Info("############destroyed");
}

void ReleaseStuckArrows(engine::GameObject* root) {
    const engine::TypeInfo* arrowType = byname::Type("ArrowObject");
    if (!root || !arrowType) return;
    std::vector<engine::Transform*> stack{root->transform()};
    std::vector<engine::Component*> arrows;
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        if (engine::Component* c = t->gameObject()->GetComponent(*arrowType)) arrows.push_back(c);
        for (engine::Transform* child : t->children()) stack.push_back(child);
    }
    for (engine::Component* arrow : arrows) {
        engine::GameObject* go = arrow->gameObject();
        go->transform()->SetParent(nullptr);
        if (auto* body = go->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
        if (auto* box = go->GetComponent<engine::BoxCollider>()) box->SetIsTrigger(false);
        go->SetTag("Usable");
        byname::SetBool(arrow, "falling", true);
    }
}

}  // namespace game
