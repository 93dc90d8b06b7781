// Contact events: the collider pairs touching after a step, compared with those of the step before,
// become enter, stay and exit calls on the behaviours of both sides (on each collider's object and on
// its rigidbody's object). A collider switched off, deactivated or destroyed ends its pairs at once.
#include <algorithm>
#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/physics_world.h"

namespace engine::detail {

namespace {

// Bullet keeps contact points a little before shapes meet; closer than this counts as touching.
constexpr float kContactOffset = 0.01f;

// The lower id must come first, or one pair would get two keys. Ids 3 and 7 give
// 0x0000000300000007, and sorting by key orders pairs by low id, then by high id.
uint64_t PairKey(uint32_t low, uint32_t high) {
    return (static_cast<uint64_t>(low) << 32) | high;
}
// An id can sit in either half of the key, since its place depends on the partner's id.
bool Involves(uint64_t key, uint32_t id) {
    return (key >> 32) == id || (key & 0xffffffffu) == id;
}

// Calls `hook` on the receivers in [start, end) that are still there and active; an earlier call
// may have destroyed or switched off a later one.
template <class Arg>
void Notify(const std::vector<Ref<Behaviour>>& receivers, size_t start, size_t end,
            void (Behaviour::*hook)(Arg), std::type_identity_t<Arg> arg) {
    // Walks by index over a range the caller has fixed, and resolves each Ref just before its
    // call, so a receiver lost to an earlier hook is skipped.
    for (size_t r = start; r < end; ++r) {
        Behaviour* receiver = receivers[r].Get();
        if (receiver && receiver->isActiveAndEnabled()) (receiver->*hook)(arg);
    }
}

}  // namespace

// Flattens Bullet's manifolds into points_, one entry per touching point, then groups them by
// collider pair into newPairs_. DiffPairs must run afterwards to turn the result into events.
void PhysicsWorld::GatherContacts() {
    points_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // A body with several parts is one Bullet object, so the point's child index is needed
            // to tell which collider was hit.
            const ColliderState* c0 = ColliderOf(m->getBody0(), pt.m_index0);
            const ColliderState* c1 = ColliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->collider || !c1->collider) continue;
            const bool trigger = c0->collider->isTrigger() || c1->collider->isTrigger();
            // At a distance of 0.005 two solid colliders count as touching, while a pair with a
            // trigger doesn't until the distance is 0 or less.
            if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            TouchPoint t;
            // Side a is the collider with the lower id, whichever order Bullet used, so a pair
            // keeps its key and its sides from step to step. When the sides are swapped, the
            // points swap too and the normal is negated, which keeps it pointing from b toward a.
            if (c0->id < c1->id) {
                t.key = PairKey(c0->id, c1->id);
                t.a = c0->collider;
                t.b = c1->collider;
                t.pointOnA = pt.getPositionWorldOnA();
                t.pointOnB = pt.getPositionWorldOnB();
                t.normalOnB = pt.m_normalWorldOnB;
            } else {
                t.key = PairKey(c1->id, c0->id);
                t.a = c1->collider;
                t.b = c0->collider;
                t.pointOnA = pt.getPositionWorldOnB();
                t.pointOnB = pt.getPositionWorldOnA();
                t.normalOnB = -pt.m_normalWorldOnB;
            }
            t.distance = pt.getDistance();
            t.impulse = pt.getAppliedImpulse();
            points_.push_back(t);
        }
    }
    // One pair can have points in several manifolds; sorting brings them together for the grouping
    // below. It also leaves newPairs_ in rising key order, which the merge in DiffPairs and the
    // binary search in Deliver depend on.
    std::sort(points_.begin(), points_.end(),
              [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });
    // Gives null for a static collider, and for one that has no state any more.
    auto bodyOf = [](const Collider* c) -> Rigidbody* {
        const ColliderState* s = c->state_;
        return s && s->body ? s->body->rb : nullptr;
    };
    newPairs_.clear();
    for (size_t i = 0; i < points_.size();) {
        size_t j = i + 1;
        while (j < points_.size() && points_[j].key == points_[i].key) ++j;
        const TouchPoint& t = points_[i];
        Pair pair;
        pair.key = t.key;
        pair.a = t.a;
        pair.b = t.b;
        pair.bodyA = bodyOf(t.a);
        pair.bodyB = bodyOf(t.b);
        pair.trigger = t.a->isTrigger() || t.b->isTrigger();
        // The pair names its points as a range of points_, so the range is good only until the
        // next gathering clears that list.
        pair.firstPoint = static_cast<uint32_t>(i);
        pair.pointCount = static_cast<uint32_t>(j - i);
        newPairs_.push_back(pair);
        i = j;
    }
}

// Merges the previous pairs with the new ones in one pass, both being sorted by key. Old keys 5
// and 9 against new keys 5 and 7 give Stay for 5, Enter for 7 and Exit for 9.
void PhysicsWorld::DiffPairs() {
    events_.clear();
    nextEvent_ = 0;
    // Enter takes the velocity from before the step, because by now the solver has already changed
    // it in answer to the hit. A missing or static body counts as standing still.
    auto velocity = [](const Ref<Rigidbody>& r, bool beforeStep) {
        const Rigidbody* rb = r.Get();
        if (!rb || !rb->state_ || !rb->state_->body) return Vector3(0.0f);
        return ToGlm(beforeStep ? rb->state_->preStepVelocity : rb->state_->body->getLinearVelocity());
    };
    auto push = [&](EventKind kind, const Pair& p) {
        // An ended pair's range refers to the previous step's points, which GatherContacts has
        // overwritten, so an Exit carries none.
        const bool points = kind != EventKind::Exit;
        events_.push_back(Event{kind, p.trigger, p.key, p.a, p.b, p.bodyA, p.bodyB, points ? p.firstPoint : 0,
                                points ? p.pointCount : 0, velocity(p.bodyA, kind == EventKind::Enter),
                                velocity(p.bodyB, kind == EventKind::Enter)});
    };
    size_t i = 0, k = 0;
    while (i < pairs_.size() || k < newPairs_.size()) {
        if (k == newPairs_.size() || (i < pairs_.size() && pairs_[i].key < newPairs_[k].key)) {
            push(EventKind::Exit, pairs_[i++]);
        } else if (i == pairs_.size() || newPairs_[k].key < pairs_[i].key) {
            push(EventKind::Enter, newPairs_[k++]);
        } else {
            const Pair& before = pairs_[i++];
            const Pair& now = newPairs_[k++];
            // A collider that turned from trigger to solid (or back) ends one kind of touch and starts
            // the other.
            if (before.trigger != now.trigger || !(before.a == now.a) || !(before.b == now.b)) {
                push(EventKind::Exit, before);
                push(EventKind::Enter, now);
            } else {
                push(EventKind::Stay, now);
            }
        }
    }
    // The new pairs become the current ones before any hook runs, since Deliver looks them up in
    // pairs_. The old list is kept for its storage and cleared at the next gathering.
    std::swap(pairs_, newPairs_);
}

// Ends each pair the collider is in without waiting for a step. With `deliver` false the pairs
// just vanish and no Exit is queued.
void PhysicsWorld::QueueExitsOf(const ColliderState& c, bool deliver) {
    bool any = false;
    for (const Pair& p : pairs_) {
        if (!Involves(p.key, c.id)) continue;
        any = true;
        if (deliver)
            events_.push_back(Event{EventKind::Exit, p.trigger, p.key, p.a, p.b, p.bodyA, p.bodyB, 0, 0,
                                    Vector3(0.0f), Vector3(0.0f)});
    }
    if (!any) return;
    // Removing the pairs before dispatch makes Deliver drop Enter and Stay events still waiting
    // for them. The rest keep their order, so the binary search there still works.
    std::erase_if(pairs_, [&c](const Pair& p) { return Involves(p.key, c.id); });
    // Outside a step the exits go out now, while both colliders still exist.
    if (deliver && !dispatching_) DispatchEvents();
}

// Handlers can append events while this runs; the loop reads the list's size again each time, so
// those go out in the same dispatch, after the ones already queued.
void PhysicsWorld::DispatchEvents() {
    if (dispatching_) return;  // the running dispatch delivers what was added
    dispatching_ = true;
    while (nextEvent_ < events_.size()) Deliver(nextEvent_++);
    events_.clear();
    nextEvent_ = 0;
    dispatching_ = false;
}

// Calls the hooks of both sides for one event, a's side first. The event is copied because a
// push_back from a handler may move the storage of events_.
void PhysicsWorld::Deliver(size_t eventIndex) {
    const Event e = events_[eventIndex];  // handlers may queue more events
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    if (e.kind != EventKind::Exit) {
        // An earlier handler may have switched one of them off, which already ended the pair.
        if (!a->state_ || !b->state_) return;
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), e.key,
                                   [](const Pair& p, uint64_t key) { return p.key < key; });
        // Enter and Stay go out only if the pair is still current with the same key, trigger flag
        // and collider; Exit skips this test because its pair is already gone from pairs_.
        if (it == pairs_.end() || it->key != e.key || it->trigger != e.trigger || it->a.Get() != a) return;
    }
    const uint32_t hook = e.trigger ? kHookTrigger : kHookCollision;
    for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? a : b;
        Collider* other = side == 0 ? b : a;
        Rigidbody* selfBody = (side == 0 ? e.bodyA : e.bodyB).Get();
        Rigidbody* otherBody = (side == 0 ? e.bodyB : e.bodyA).Get();
        // Receivers are collected before the first hook is called, so a hook that adds or removes
        // components can't disturb the walk over them. This side uses the tail of the shared list
        // from here on and cuts it off again at the end.
        const size_t start = receivers_.size();
        GameObject* objects[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
        // A collider on the same object as its Rigidbody would otherwise have its behaviours
        // called twice.
        if (objects[1] == objects[0]) objects[1] = nullptr;
        for (GameObject* o : objects) {
            if (!o || !o->activeInHierarchy()) continue;
            for (const auto& comp : o->components()) {
                // The mask picks out types that have a hook of this kind, and the cast below
                // relies on only Behaviours having such a bit.
                if (!(comp->Type().hookMask & hook)) continue;
                auto* behaviour = static_cast<Behaviour*>(comp.get());
                if (behaviour->isActiveAndEnabled()) receivers_.emplace_back(behaviour);
            }
        }
        const size_t end = receivers_.size();
        if (start == end) continue;
        if (e.trigger) {
            // Indexed by the event kind, so the order here must match the values of EventKind.
            constexpr void (Behaviour::*kHooks[])(Collider*) = {
                &Behaviour::OnTriggerEnter, &Behaviour::OnTriggerStay, &Behaviour::OnTriggerExit};
            Notify(receivers_, start, end, kHooks[static_cast<size_t>(e.kind)], other);
        } else {
            // One Collision object is filled again for each side and event, which saves allocating
            // contacts every time. A handler that keeps a reference to it would see later data.
            Collision& collision = collisionScratch_;
            collision.collider = other;
            collision.rigidbody = otherBody;
            collision.gameObject = other->gameObject();
            collision.transform = other->transform();
            collision.contacts.clear();
            collision.impulse = Vector3(0.0f);
            for (uint32_t u = e.firstPoint; u < e.firstPoint + e.pointCount; ++u) {
                const TouchPoint& t = points_[u];
                ContactPoint cp;
                // Each side is given the point on the other's surface: a gets the one on b, and b
                // the one on a.
                cp.point = ToGlm(side == 0 ? t.pointOnB : t.pointOnA);
                cp.normal = side == 0 ? ToGlm(t.normalOnB) : -ToGlm(t.normalOnB);
                cp.separation = t.distance;
                cp.thisCollider = self;
                cp.otherCollider = other;
                collision.contacts.push_back(cp);
                // Adds up the push along the normals; friction is not in it. Two points with
                // normal (0, 1, 0) and impulses 2 and 3 give (0, 5, 0), and the other side gets
                // (0, -5, 0).
                collision.impulse += cp.normal * t.impulse;
            }
            // The two sides see opposite signs. Exits queued by QueueExitsOf carry zero
            // velocities, so the result there is zero.
            collision.relativeVelocity = side == 0 ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
            constexpr void (Behaviour::*kHooks[])(const Collision&) = {
                &Behaviour::OnCollisionEnter, &Behaviour::OnCollisionStay, &Behaviour::OnCollisionExit};
            Notify(receivers_, start, end, kHooks[static_cast<size_t>(e.kind)], collision);
        }
        receivers_.resize(start);
    }
}

}  // namespace engine::detail
