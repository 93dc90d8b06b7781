// ArrowObject: its description for the content and scripts, the flight, sticking and the damage.
#include "game/weapons/arrow_object.h"

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "game/common/layers.h"
#include "game/common/shot_target.h"
#include "game/player/fps_player.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/ammo_pickup.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_effects.h"
#include "game/weapons/world_damage.h"

namespace game {

namespace {
// Below this speed the arrow keeps the facing it has.
constexpr float kTurnSpeed = 0.01f;
// A hard draw looks further ahead: the ray is this many look-aheads longer at full strength.
constexpr float kLookAheadPerDraw = 3.0f;
// How deep an arrow sits in a character's body.
constexpr float kBodyDepth = 0.15f;
}  // namespace

// An arrow is launched by InitializeProjectile, flies under physics while Update casts a ray ahead
// of it, and sticks when HitTarget accepts what the ray found. HitTarget freezes it, ties it to a
// moving host through a holder object, deals the damage through Hurt and turns it into a usable
// pickup. Update then waits out waitDuration and returns it to the pool. The flags hit and falling
// steer this, and arrowRayHit carries the ray result from Update to HitTarget and Hurt.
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
        .Method("InitializeProjectile", &ArrowObject::InitializeProjectile)
        .Method("HitTarget", &ArrowObject::HitTarget);
}

bool ArrowObject::Validate(std::string& error) const {
    struct Check {
        const char* name;
        float value;
    };
    const Check checks[] = {{"damage", damage},           {"damageAdd", damageAdd},
                            {"force", force},             {"waitDuration", waitDuration},
                            {"hitCheckDist", hitCheckDist}};
    for (const Check& c : checks) {
        // Stated as what must hold, so that NaN, which fails every comparison, is rejected along
        // with infinity and negative values.
        if (!(std::isfinite(c.value) && c.value >= 0.0f)) {
            error = engine::Log::Concat("\"", c.name, "\" must be 0 or more, got ", c.value);
            return false;
        }
    }
    return true;
}

void ArrowObject::LeaveHolder() {
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    // The arrow is moved out first, since destroying the holder would destroy its children too.
    // Without a pool it goes to the top level.
    transform()->SetParent(pool ? pool->transform() : nullptr, true);
    if (engine::GameObject* holder = emptyObject.Get()) engine::Destroy(holder);
    emptyObject = nullptr;
}

void ArrowObject::ShowMeshes(bool show) {
    for (const auto& r : meshes_)
        if (engine::MeshRenderer* mesh = r.Get()) mesh->SetEnabled(show);
    hidden_ = !show;
}

// Runs for every launch, including reuse from the pool, so it has to undo what HitTarget changed:
// the flags, pickup, box size, kinematic body, tag and parent. It does not touch velFactor,
// damageAddAmt or visibleDelay, which keep the values they have.
void ArrowObject::InitializeProjectile() {
    hit = false;
    falling = false;
    hitTime = 0.0f;
    if (AmmoPickup* pickup = GetComponent<AmmoPickup>()) pickup->SetEnabled(false);
    // Collected on the first launch and kept for later ones.
    if (meshes_.empty()) {
        std::vector<engine::MeshRenderer*> found;
        gameObject()->GetComponentsInChildren(found, true);
        meshes_.assign(found.begin(), found.end());
    }
    ShowMeshes(false);
    if (engine::BoxCollider* box = GetComponent<engine::BoxCollider>()) {
        box->SetSize(initialColSize);
        box->SetIsTrigger(true);
    }
    startTime = engine::Time::time();
    if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
    // A relaunched arrow is no pickup until it sticks again.
    gameObject()->SetTag("Untagged");
    LeaveHolder();
    // Local scale counts from the parent, so it is set once the arrow has left its holder.
    transform()->SetLocalScale(scale);
}

void ArrowObject::Update() {
    const float now = engine::Time::time();
    // Tested before the stuck branch, so an arrow that hits something within visibleDelay still
    // appears.
    if (hidden_ && now > startTime + visibleDelay) ShowMeshes(true);
    if (hit) {
        // With hitTime 10 and waitDuration 5, the arrow stays put up to and including time 15 and
        // leaves on the first frame after it.
        if (now <= hitTime + waitDuration) return;
        engine::Collider* host = hitCol.Get();
        // True only for a collider that still exists but is switched off; an empty link does not
        // count.
        const bool hostGone = host && !host->enabled();
        LeaveHolder();
        if (MirrObjectPool* pool = MirrObjectPool::instance.Get()) pool->RecyclePooledObj(objectPoolIndex, gameObject());
        if (hostGone) {
            if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
            if (engine::BoxCollider* box = GetComponent<engine::BoxCollider>()) box->SetIsTrigger(false);
            gameObject()->SetTag("Usable");
            falling = true;
        }
        return;
    }
    engine::Transform* t = transform();
    // With hitCheckDist 2, the ray is 2 long at velFactor 0, 5 at 0.5 and 8 at 1.
    const float reach = hitCheckDist + kLookAheadPerDraw * hitCheckDist * velFactor;
    if (engine::Physics::Raycast(t->position(), t->forward(), arrowRayHit, reach, rayMask,
                                 engine::QueryTriggerInteraction::Ignore))
        HitTarget();
    // HitTarget may have turned the hit down, so the flag is tested again, not the ray's result. A
    // falling arrow keeps casting the ray but is left to tumble instead of being turned along its
    // path.
    if (hit || falling) return;
    if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) {
        const engine::Vector3 v = body->velocity();
        // A velocity near zero has no usable direction to face.
        if (engine::Math::Distance(v, engine::Vector3(0.0f)) > kTurnSpeed) t->SetRotation(engine::Math::LookRotation(v));
    }
}

void ArrowObject::HitTarget() {
    // Content and scripts can call this by name; a second call on a stuck arrow would deal the
    // damage again.
    if (hit) return;
    engine::Collider* collider = arrowRayHit.collider.Get();
    engine::GameObject* go = collider ? collider->gameObject() : nullptr;
    // Refused hits return before anything has changed, so the arrow flies on past the player or
    // another arrow and casts again next frame.
    if (!go || go->layer() == Layers::kPlayer || go->GetComponent<ArrowObject>()) return;
    hitCol = collider;
    engine::Transform* t = transform();
    engine::Rigidbody* own = GetComponent<engine::Rigidbody>();
    if (own) own->SetIsKinematic(true);
    gameObject()->SetTag("Usable");
    if (engine::BoxCollider* box = GetComponent<engine::BoxCollider>())
        box->SetSize({initialColSize.x * 2.0f, initialColSize.y * 2.0f, initialColSize.z});
    if (AmmoPickup* pickup = GetComponent<AmmoPickup>()) pickup->SetEnabled(true);
    // The ray finds the surface ahead of the arrow, so the remaining gap is closed here.
    t->SetPosition(arrowRayHit.point);

    // Looks on the struck object and then on its direct parent, no higher. If neither has a body,
    // there is no push and no holder, and the arrow simply stays where it hit.
    engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>();
    if (!body)
        if (engine::Transform* parent = go->transform()->parent())
            body = parent->gameObject()->GetComponent<engine::Rigidbody>();
    if (body) {
        body->AddForce(t->forward() * force, engine::ForceMode::Impulse);
        // The holder takes the host's rotation but not its scale, so the arrow keeps its shape.
        engine::GameObject* holder = engine::GameObject::Create("ArrowHolder");
        holder->transform()->SetPositionAndRotation(arrowRayHit.point, go->transform()->rotation());
        holder->transform()->SetParent(go->transform(), true);
        t->SetParent(holder->transform(), true);
        emptyObject = holder;
    }
    // Comes after the parenting, because Hurt may shift the arrow and the holder then carries it
    // in its final place. The bonus is damageAddAmt, not the damageAdd field.
    Hurt(go, damage + damageAddAmt);

    PlayerWeapons* inventory = PlayerWeapons::instance.Get();
    if (WeaponEffects* fx = inventory ? inventory->GetComponent<WeaponEffects>() : nullptr)
        fx->ImpactEffects(collider, arrowRayHit.point, false, true, arrowRayHit.normal);
    hitTime = engine::Time::time();
    hit = true;
}

// The struck object's layer picks the damage path. The hit marker is tied to the outcome:
// characters get it as a callback, while breakables and world objects trigger it only when their
// damage call returns true.
void ArrowObject::Hurt(engine::GameObject* go, float amount) {
    FPSPlayer* player = FPSPlayer::instance.Get();
    auto hitMarker = [player] {
        if (player) player->UpdateHitTime();
    };
    switch (go->layer()) {
        case Layers::kNpcPart: {
            engine::Transform* camera = player ? player->MainCamera() : nullptr;
            // The shot's origin is the player's camera, or the arrow itself when there is none.
            const engine::Vector3 from = camera ? camera->position() : transform()->position();
            DeliverShot(*go, PlayerShot{amount, transform()->forward(), from, transform()}, hitMarker);
            // The arrow sits deep in the body.
            const engine::Vector3 centre = go->transform()->position();
            const engine::Vector3 in = centre - arrowRayHit.point;
            const float len = engine::Math::Distance(centre, arrowRayHit.point);
            // Places the arrow 0.15 from the part's centre, on the side it came in, however far
            // out the surface was: a hit 0.5 away moves in by 0.35. A hit exactly at the centre is
            // skipped, as it would divide by zero.
            if (len > 0.0f) transform()->SetPosition(centre - in / len * kBodyDepth);
            break;
        }
        case Layers::kBreakable:
            if (DamageBreakable(go, amount)) hitMarker();
            break;
        case Layers::kWorld:
            if (DamageWorldObject(go, amount)) hitMarker();
            break;
        // On other layers the arrow still sticks and shows its impact, but deals no damage.
        default:
            break;
    }
}

// For use just before root leaves play: the arrows beneath it move to the top level, where they
// drop as solid, usable objects. Their hit flag and hitTime stay as they were, so Update still
// recycles a stuck arrow when its wait runs out.
void ArrowObject::ReleaseStuckIn(engine::GameObject* root) {
    if (!root) return;
    std::vector<ArrowObject*> arrows;
    // The list is complete before any arrow is moved, so the hierarchy does not change during the
    // search.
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
