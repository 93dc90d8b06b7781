// FadeOutDecals: a bullet mark's timed fade and its return to the pool.
#include "game/weapons/fade_out_decals.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "game/pool/mirr_object_pool.h"

namespace game {

CS_DEFINE_TYPE(FadeOutDecals, engine::Behaviour)
void FadeOutDecals::Reflect(engine::TypeBuilder<FadeOutDecals>& t) {
    t.Field("markDuration", &FadeOutDecals::markDuration)
        .Method("InitializeDecal", &FadeOutDecals::InitializeDecal)
        .Method("ReturnToPool", &FadeOutDecals::ReturnToPool);
}

// Zero is accepted: the fade and the return to the pool then both fall on the first frame after
// placing.
bool FadeOutDecals::Validate(std::string& error) const {
    if (markDuration < 0) {
        error = engine::Log::Concat("\"markDuration\" must be 0 or more seconds, got ", markDuration);
        return false;
    }
    return true;
}

// Taken once, before a placed mark is resized, so that size variations do not build up over
// reuses.
void FadeOutDecals::Awake() {
    baseScale_ = transform()->localScale();
}

// With a duration of 10, a mark placed at time 20 stays opaque until 30, is transparent at about
// 31 and returns to the pool after 40.
void FadeOutDecals::InitializeDecal() {
    fadeStartTime = engine::Time::time() + static_cast<float>(markDuration);
    fading_ = true;
    if (auto* r = gameObject()->GetComponent<engine::MeshRenderer>()) r->material.color.a = 1.0f;
}

// Does nothing until InitializeDecal has armed it, and stops again once ReturnToPool clears
// `fading_`.
void FadeOutDecals::Update() {
    if (!fading_) return;
    const float now = engine::Time::time();
    if (now <= fadeStartTime) return;
    if (auto* r = gameObject()->GetComponent<engine::MeshRenderer>()) {
        float& alpha = r->material.color.a;
        alpha = std::max(0.0f, alpha - engine::Time::deltaTime());
    }
    if (now > fadeStartTime + static_cast<float>(markDuration)) ReturnToPool();
}

// Moves the parent rather than the decal, so holder and decal stay together for the next use.
// Without a pool the holder is still switched off but stays where it hangs.
void FadeOutDecals::ReturnToPool() {
    fading_ = false;
    engine::Transform* holder = transform()->parent() ? transform()->parent() : transform();
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    if (pool && pool->myTransform) holder->SetParent(pool->myTransform.Get(), true);
    holder->gameObject()->SetActive(false);
}

// The marks are collected first because ReturnToPool changes the hierarchy being searched. A null
// root is ignored.
void FadeOutDecals::ReleaseMarksUnder(engine::Transform* root) {
    if (!root) return;
    std::vector<FadeOutDecals*> marks;
    root->gameObject()->GetComponentsInChildren(marks, true);
    for (FadeOutDecals* mark : marks) mark->ReturnToPool();
}

}  // namespace game
