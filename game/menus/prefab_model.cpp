// PrefabModel: see prefab_model.h.
#include "game/menus/prefab_model.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render.h"
#include "game/menus/scenery_copy.h"

namespace game {

// Builds a copy of the prefab's look under this object in Awake and, if asked, shifts it so that
// the middle of its bounding box lies on the object's origin. A prefab that cannot be read leaves
// the object as it was.
CS_DEFINE_TYPE(PrefabModel, engine::Behaviour)
void PrefabModel::Reflect(engine::TypeBuilder<PrefabModel>& t) {
    t.Field("prefab", &PrefabModel::prefab).Field("centre", &PrefabModel::centre);
}

void PrefabModel::Awake() {
    const std::optional<nlohmann::json> doc = SceneryCopy::ReadContent("prefabs/" + prefab + ".json");
    if (!doc) return;
    nlohmann::json look = SceneryCopy::Expand(*doc);
    // A weapon prefab is switched off until the inventory picks it; on the stand it shows.
    look["active"] = true;
    // Without a transform, Build leaves the copy unshifted for the centring below.
    look.erase("transform");
    engine::Transform* copy = SceneryCopy::Build(look, transform(), gameObject()->layer());
    if (!centre) return;
    std::vector<engine::MeshRenderer*> renderers;
    copy->gameObject()->GetComponentsInChildren(renderers);
    if (renderers.empty()) return;
    engine::Vector3 lo(1e9f), hi(-1e9f);
    for (engine::MeshRenderer* r : renderers) {
        engine::Vector3 c, e;
        r->GetWorldBounds(c, e);
        lo = glm::min(lo, c - e);
        hi = glm::max(hi, c + e);
    }
    // The copy's position is local to this object, so the world centre is converted first: a local
    // centre of (2, 0, 1) moves the copy by (-2, 0, -1).
    const engine::Vector3 offset = transform()->InverseTransformPoint((lo + hi) * 0.5f);
    copy->SetLocalPosition(copy->localPosition() - offset);
}

}  // namespace game
