// Elevators and platforms: the back-and-forth travel, carrying the NPCs that stand on them, and
// recycling the shell casings that land on them.
#include "game/world/moving_ground.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/common/events.h"
#include "game/common/layers.h"
#include "game/enemies/ai.h"
#include "game/enemies/npc_registry.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/shell_ejection.h"

namespace game {

namespace {

// Speeds are given per 1/60 s.
constexpr float kTunedFrameRate = 60.0f;
// An NPC whose feet are this close to the top face (below or above) stands on it.
constexpr float kDeckBelow = 0.3f;
// Both limits are inclusive. With the top face at y = 10, feet from 9.7 up to 10.6 count as
// standing on it.
constexpr float kDeckAbove = 0.6f;

// Fills `error` only on failure. The Validate methods call it before they read a point's position,
// so a missing point is reported and not dereferenced.
bool ValidPoint(const engine::Ref<engine::Transform>& point, const char* field, std::string& error) {
    if (point) return true;
    error = engine::Log::Concat("\"", field, "\" must name the object marking a turning point");
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared

bool MovingGround::ValidateSpeed(std::string& error) const {
    // The finite test also turns away NaN and infinity. The sign belongs to `direction`: a
    // negative speed would undo each turn and drive the object away from its ends.
    if (std::isfinite(speed) && speed > 0.0f) return true;
    error = engine::Log::Concat("\"speed\" must be above 0, got ", speed, ": it would never move");
    return false;
}

// The factor of 60 turns a speed per 1/60 s into one per second. A speed of 0.05 gives 0.05 in a
// frame of 1/60 s and 0.1 in one of 1/30 s, so the pace is the same at either rate.
float MovingGround::FrameStep() const {
    return direction * speed * engine::Time::deltaTime() * kTunedFrameRate;
}

// Riders are settled before the move, so an NPC that has just stepped on is already a child and
// travels with this very step, and one that has left is not dragged along.
void MovingGround::Travel(const engine::Vector3& step) {
    UpdateRiders();
    transform()->Translate(step, true);
}

// Tests the feet against the upper face of the deck's bounding box. With no deck collider, or a
// disabled one, nobody stands here, so the next UpdateRiders lets every rider go.
bool MovingGround::StandsOnTop(const engine::Vector3& feet) const {
    const engine::Collider* deck = deck_.Get();
    if (!deck || !deck->enabled()) return false;
    const engine::Bounds b = deck->bounds();
    const engine::Vector3 lo = b.min(), hi = b.max();
    return feet.x >= lo.x && feet.x <= hi.x && feet.z >= lo.z && feet.z <= hi.z &&
           feet.y >= hi.y - kDeckBelow && feet.y <= hi.y + kDeckAbove;
}

// Runs in two passes: first it releases riders that have left and drops their entries, then it
// looks through the registry for NPCs to take on. The deck is looked up on first use and kept.
// Without a registry only the boarding is skipped.
void MovingGround::UpdateRiders() {
    if (!deck_) deck_ = GetComponent<engine::Collider>();
    for (Rider& rider : riders_)
        if (rider.npc && !StandsOnTop(rider.npc->position())) StepOff(rider);
    std::erase_if(riders_, [](const Rider& r) { return !r.npc; });
    NPCRegistry* registry = NPCRegistry::instance.Get();
    if (!registry) return;
    for (const engine::Ref<AI>& ref : registry->Npcs) {
        AI* npc = ref.Get();
        if (!npc || !npc->isActiveAndEnabled()) continue;
        engine::Transform* t = npc->transform();
        // An NPC already below this object is passed over. Otherwise a rider would be entered
        // again each frame, with this object recorded as its home.
        if (t->IsChildOf(transform()) || !StandsOnTop(t->position())) continue;
        riders_.push_back({t, t->parent()});
        t->SetParent(transform(), true);
    }
}

// Gives the NPC back to its old parent only if it still hangs on this object, so a parent set by
// other code in the meantime stays. The entry is emptied but not erased, because the callers are
// looping over the list.
void MovingGround::StepOff(Rider& rider) {
    if (engine::Transform* npc = rider.npc.Get())
        if (npc->parent() == transform()) npc->SetParent(rider.home.Get(), true);
    rider.npc = nullptr;
}

// A disabled object gets no further Update to check its riders, so they are all handed back here.
void MovingGround::OnDisable() {
    for (Rider& rider : riders_) StepOff(rider);
    riders_.clear();
}

// The casing is recycled only when it has its ShellEjection, which holds the index of its pool,
// and the pool exists. Otherwise it is left where it landed.
void MovingGround::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* go = collision.gameObject;
    if (!go || go->layer() != Layers::kShell) return;
    const ShellEjection* shell = go->GetComponent<ShellEjection>();
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    if (shell && pool) pool->RecyclePooledObj(shell->objectPoolIndex, go);
}

// ---------------------------------------------------------------------------------------------
// Elevator

CS_DEFINE_TYPE(MovingElevator, engine::Behaviour)
void MovingElevator::Reflect(engine::TypeBuilder<MovingElevator>& t) {
    t.Field("pointB", &MovingElevator::pointB)
        .Field("pointA", &MovingElevator::pointA)
        .Field<float>("speed", &MovingElevator::speed)
        .Field<float>("direction", &MovingElevator::direction);
}

bool MovingElevator::Validate(std::string& error) const {
    if (!ValidateSpeed(error) || !ValidPoint(pointB, "pointB", error)) return false;
    // The start height is read from the transform because `pointA` is not filled in until Start.
    const float top = transform()->position().y, bottom = pointB->position().y;
    if (bottom < top) return true;
    error =
        engine::Log::Concat("\"pointB\" must lie below the elevator's start height ", top, ", got ", bottom);
    return false;
}

void MovingElevator::Start() {
    // This replaces whatever value the `pointA` field was loaded with.
    pointA = transform()->position();
    // The upper turning point is a place in the world, not an object: it moves with the world.
    Events().originShifted.Subscribe(
        this, [](MovingElevator& self, const OriginShifted& e) { self.pointA += e.shift; });
}

void MovingElevator::OnDestroy() {
    Events().originShifted.Unsubscribe(this);
}

// The direction flips only once an end has been passed, and holds in between. Starting at y = 10
// with direction +1 and a step of 0.05, the elevator rises to 10.05, turns on the next frame and
// comes back down through 10.
void MovingElevator::Update() {
    const float y = transform()->position().y;
    if (y > pointA.y)
        direction = -1.0f;
    else if (pointB && y < pointB->position().y)
        direction = 1.0f;
    Travel(engine::Vector3(0.0f, FrameStep(), 0.0f));
}

// ---------------------------------------------------------------------------------------------
// Platform

CS_DEFINE_TYPE(MovingPlatform, engine::Behaviour)
void MovingPlatform::Reflect(engine::TypeBuilder<MovingPlatform>& t) {
    t.Field("pointA", &MovingPlatform::pointA)
        .Field("pointB", &MovingPlatform::pointB)
        .Field<float>("speed", &MovingPlatform::speed)
        .Field<float>("direction", &MovingPlatform::direction);
}

bool MovingPlatform::Validate(std::string& error) const {
    if (!ValidateSpeed(error) || !ValidPoint(pointA, "pointA", error) || !ValidPoint(pointB, "pointB", error))
        return false;
    // Only z decides the turns in Update, so only z is compared here; x and y of the two points
    // are free.
    const float a = pointA->position().z, b = pointB->position().z;
    if (a < b) return true;
    error = a == b
                ? engine::Log::Concat("\"pointB\" turns at the same z as \"pointA\" (", a,
                                      "): the platform would stand still")
                : engine::Log::Concat("\"pointA\" must have the lower z, got ", a, " against \"pointB\" ", b);
    return false;
}

void MovingPlatform::Update() {
    const float z = transform()->position().z;
    if (pointA && z < pointA->position().z)
        direction = 1.0f;
    else if (pointB && z > pointB->position().z)
        direction = -1.0f;
    const float v = FrameStep();
    // A positive step lowers x and raises z by the same amount, so the path covered is about 1.41
    // times the step: 0.05 on each axis makes roughly 0.071.
    Travel(engine::Vector3(-v, 0.0f, v));
}

}  // namespace game
