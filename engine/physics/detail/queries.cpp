// Scene queries: rays, sphere and capsule sweeps, sphere and capsule overlaps. Every query filters by
// layer mask (the collider's layer as it is now) and trigger choice, and none allocates once warm.
//
// Rays and sweeps walk Bullet's broadphase trees themselves, nearest branch first, dropping every
// branch that starts beyond the best hit so far: Bullet's own walk tests every collider along the
// whole ray. Rays meet boxes, spheres and capsules in closed form; sweeps meet convex shapes by
// GJK along the motion (no penetration solver); triangle meshes go through Bullet's own tests.
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/physics/detail/physics_world.h"

namespace engine::detail {

namespace {

// Far enough for any level; longer casts only lose precision.
constexpr float kMaxQueryDistance = 1.0e5f;
// A sweep hit this early means the shape started inside that collider: not reported.
constexpr float kStartOverlapFraction = 1.0e-6f;
// Starting bounds for RayBox's interval, before an axis has narrowed it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads the layer from the GameObject rather than the cached c.layer. Bit n of the mask stands for
// layer n: mask 5 (binary 101) accepts layers 0 and 2, and -1 accepts layers 0 to 31. The layer
// must lie in that range for the shift to be defined.
bool InMask(const ColliderState& c, int mask) {
    return (static_cast<uint32_t>(mask) >> c.collider->gameObject()->layer()) & 1u;
}

// The test shared by all queries before any shape is looked at: a single-collider object by its
// collider, a body later, part by part.
bool ObjectWanted(const btCollisionObject* object, int mask, bool triggers) {
    const ObjectInfo* info = PhysicsWorld::InfoOf(object);
    // An object without a user pointer stands for no component and is passed over. ForEachShape
    // relies on this test and reads the info unchecked.
    if (!info) return false;
    if (info->collider) {
        if (info->trigger && !triggers) return false;
        // A free slot has a null collider, so that is tested before InMask dereferences it.
        return info->collider->collider && InMask(*info->collider, mask);
    }
    // No trigger test is needed here: a body's parts are solid colliders, while its triggers have
    // objects of their own. The mask waits for ForEachShape, since parts may sit on different
    // layers.
    return info->body && !info->body->parts.empty();
}

// An explicit choice in the call wins; the world's setting counts only for UseGlobal.
bool QueryTriggers(QueryTriggerInteraction q, const PhysicsSettings& s) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && s.queriesHitTriggers);
}

// A segment from `from` to `from + delta`, its points at t in [0, 1], met by boxes grown by `grow`
// (a swept shape's half extents).
struct Segment {
    // Growing a box by `grow` is the same as moving the start by it: the min side is measured from
    // from + grow and the max side from from - grow. Both are worked out once here, as Enters runs
    // for each tree node.
    Segment(const btVector3& from_, const btVector3& delta_, const btVector3& grow_)
        : from(from_), delta(delta_), grow(grow_), fromPlusGrow(from_ + grow_), fromMinusGrow(from_ - grow_) {
        // A huge inverse stands in for an axis the segment does not move along: a box that does not
        // span the start on that axis then yields an empty interval.
        for (int i = 0; i < 3; ++i)
            inv[i] = std::fabs(delta[i]) < 1e-12f ? std::copysign(1e30f, delta[i]) : 1.0f / delta[i];
    }
    // Where the segment enters the box [mn - grow, mx + grow], if it does before `limit`.
    bool Enters(const btVector3& mn, const btVector3& mx, float limit, float& tEnter) const {
        // Slab test, one interval of t per axis. With from.x 0, delta.x 10, grow.x 0.5 and a box
        // from 3 to 4, ax is (3 - 0.5) / 10 = 0.25 and bx is (4 + 0.5) / 10 = 0.45. For a negative
        // delta the two swap, hence the min and max below.
        const float ax = (mn.x() - fromPlusGrow.x()) * inv.x(), bx = (mx.x() - fromMinusGrow.x()) * inv.x();
        const float ay = (mn.y() - fromPlusGrow.y()) * inv.y(), by = (mx.y() - fromMinusGrow.y()) * inv.y();
        const float az = (mn.z() - fromPlusGrow.z()) * inv.z(), bz = (mx.z() - fromMinusGrow.z()) * inv.z();
        // Clamping to 0 makes a segment that starts inside the box enter at 0, so the branch
        // around the start is walked first.
        const float t0 = std::max({std::min(ax, bx), std::min(ay, by), std::min(az, bz), 0.0f});
        const float t1 = std::min({std::max(ax, bx), std::max(ay, by), std::max(az, bz), limit});
        // Written on a miss too, so callers must look at the return value before using it.
        tEnter = t0;
        return t0 <= t1;
    }
    // The last three are derived in the constructor: changing from, delta or grow afterwards would
    // leave them stale.
    btVector3 from, delta, grow, fromPlusGrow, fromMinusGrow, inv;
};

// Visits the broadphase leaves the segment meets, nearest branch first; `best` (read as the walk
// goes) cuts off everything that starts beyond it.
template <class Visit>
void Walk(const btDbvtBroadphase& broadphase, const Segment& s, const float& best,
          std::vector<std::pair<const btDbvtNode*, float>>& stack, Visit&& visit) {
    // Bullet keeps moving and resting proxies in two trees. `best` carries over, so a hit in the
    // first tree already prunes the second.
    for (const btDbvt& tree : broadphase.m_sets) {
        float t = 0.0f;
        if (!tree.m_root || !s.Enters(tree.m_root->volume.Mins(), tree.m_root->volume.Maxs(), best, t))
            continue;
        stack.clear();
        stack.emplace_back(tree.m_root, t);
        while (!stack.empty()) {
            // Copied, not bound by reference: the entry is popped on the next line and later
            // pushes may reallocate the stack.
            const auto [node, enter] = stack.back();
            stack.pop_back();
            // `best` may have shrunk since this node was pushed, so its entry is tested again. A
            // node that enters exactly at `best` is still visited.
            if (enter > best) continue;
            if (node->isleaf()) {
                visit(static_cast<const btBroadphaseProxy*>(node->data));
                continue;
            }
            float t0 = 0.0f, t1 = 0.0f;
            const bool in0 =
                s.Enters(node->childs[0]->volume.Mins(), node->childs[0]->volume.Maxs(), best, t0);
            const bool in1 =
                s.Enters(node->childs[1]->volume.Mins(), node->childs[1]->volume.Maxs(), best, t1);
            // Order only affects speed: the nearer child is likelier to give a hit that cuts off
            // the other one. Both must still be pushed, because overlapping boxes do not tell
            // which one holds the nearer shape.
            if (in0 && in1) {
                // The nearer one on top, walked first.
                if (t0 <= t1) {
                    stack.emplace_back(node->childs[1], t1);
                    stack.emplace_back(node->childs[0], t0);
                } else {
                    stack.emplace_back(node->childs[0], t0);
                    stack.emplace_back(node->childs[1], t1);
                }
            } else if (in0) {
                stack.emplace_back(node->childs[0], t0);
            } else if (in1) {
                stack.emplace_back(node->childs[1], t1);
            }
        }
    }
}

// Closed-form ray tests in the shape's own frame. A ray that starts inside a shape does not hit it.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float limit, float& t, btVector3& n) {
    // Keeps the latest entry t0 and the earliest exit t1 over the three axes. The axis that set t0
    // is the face the ray came in through, which gives the normal.
    float t0 = -kInf, t1 = kInf, sign = 0.0f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces either misses outright or is not limited by them;
        // dividing by d[i] would give infinities or NaN.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        // With o -3, d 10 and h 1, a is 0.2 and b is 0.4, entered through the negative face, so
        // the sign stays -1. From o 3 with d -10 they come out as 0.4 and 0.2, are swapped, and
        // the sign becomes +1.
        const float inv = 1.0f / d[i];
        float a = (-h[i] - o[i]) * inv, b = (h[i] - o[i]) * inv, s = -1.0f;
        if (a > b) {
            std::swap(a, b);
            s = 1.0f;
        }
        if (a > t0) {
            t0 = a;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, b);
    }
    // A negative t0 means the start is inside the box or the box lies behind it. axis stays -1
    // when the direction is near zero on all three axes.
    if (axis < 0 || t0 > t1 || t0 < 0.0f || t0 > limit) return false;
    t = t0;
    n.setZero();
    n[axis] = sign;
    return true;
}

// Solves |m + d * t| = r for the smaller root, with b as half the usual linear term. d need not be
// a unit vector: t is a fraction of the segment, as everywhere in this file.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float limit, float& t,
               btVector3& n) {
    const btVector3 m = o - c;
    const float cc = m.dot(m) - r * r;
    const float b = m.dot(d);
    // cc below zero puts the start inside the sphere; b above zero means the ray moves away from
    // the centre. Past this line the smaller root cannot be negative, so there is no separate t >=
    // 0 test.
    if (cc < 0.0f || b > 0.0f) return false;
    const float a = d.dot(d);
    const float disc = b * b - a * cc;
    if (disc < 0.0f) return false;
    // For r 1, m (-3, 0, 0) and d (10, 0, 0): a is 100, b is -30, cc is 8, disc is 100, and t is
    // (30 - 10) / 100 = 0.2.
    t = (-b - std::sqrt(disc)) / a;
    if (t > limit) return false;
    n = (m + d * t) / r;
    return true;
}

// The capsule lies along axis k with its cap centres at -hh and +hh. The side is tried first, then
// both caps, and the smallest fraction wins. t is overwritten with limit even when nothing is hit.
bool RayCapsule(const btVector3& o, const btVector3& d, int k, float hh, float r, float limit, float& t,
                btVector3& n) {
    // The point of the core segment nearest the start. If it is closer than r, the start is inside
    // the capsule and the ray misses by the rule above.
    btVector3 core(0, 0, 0);
    core[k] = std::clamp(o[k], -hh, hh);
    if ((o - core).length2() < r * r) return false;
    bool found = false;
    t = limit;
    // The same quadratic as for a sphere with the k components taken out, which makes it an
    // endless cylinder. A ray nearly parallel to the axis leaves a near 0 and can only enter
    // through a cap.
    const float a = d.dot(d) - d[k] * d[k];
    if (a > 1e-12f) {
        const float b = o.dot(d) - o[k] * d[k];
        const float c = o.dot(o) - o[k] * o[k] - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float tc = (-b - std::sqrt(disc)) / a;
            const float y = o[k] + tc * d[k];
            // A root beyond the straight part (|y| > hh) is not on the capsule's side; the caps
            // decide such a ray.
            if (tc >= 0.0f && tc <= t && std::fabs(y) <= hh) {
                t = tc;
                n = o + d * tc;
                // On the side the normal is purely radial, so its part along the axis is dropped;
                // what remains has length r.
                n[k] = 0.0f;
                n /= r;
                found = true;
            }
        }
    }
    // Testing whole spheres is enough: the start is outside the capsule, so a ray can reach the
    // inner half of a cap sphere only after entering the capsule elsewhere, at a smaller fraction.
    // Passing t as the limit discards what lies beyond the hit found so far.
    for (float side : {-1.0f, 1.0f}) {
        btVector3 c(0, 0, 0), cn;
        c[k] = side * hh;
        float ts;
        if (RaySphere(o, d, c, r, t, ts, cn) && (!found || ts < t)) {
            t = ts;
            n = cn;
            found = true;
        }
    }
    return found;
}

// Bullet's own ray test, for a triangle mesh: the closest front face before `limit`.
struct MeshRayCallback final : btCollisionWorld::RayResultCallback {
    // Seeding the closest fraction with the limit makes Bullet ignore triangles beyond it.
    // hasHit() looks at m_collisionObject, not at the fraction, so the seed does not count as a
    // hit.
    explicit MeshRayCallback(float limit) {
        m_closestHitFraction = limit;
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The returned fraction becomes Bullet's new limit for the remaining triangles, so the
        // last result accepted is the closest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

// The sweep's counterpart to MeshRayCallback. It keeps its own `found`, because a result may be
// turned down and the fraction alone would not show that.
struct MeshSweepCallback final : btCollisionWorld::ConvexResultCallback {
    explicit MeshSweepCallback(float limit) { m_closestHitFraction = limit; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Returning the unchanged limit skips this triangle without shortening the sweep, so a
        // later triangle of the same mesh can still be hit.
        if (r.m_hitFraction <= kStartOverlapFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        found = true;
        // Passed on to FillHit unconverted, as the world position of the hit; only the normal may
        // need rotating.
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
    bool found = false;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    int triangle = -1;
};

// Expects world-space point and normal and a distance in world units, so callers multiply their
// fraction by the cast's length first.
void FillHit(RaycastHit& hit, const ColliderState& c, const btVector3& point, const btVector3& normal,
             float distance, int triangle) {
    hit.point = ToGlm(point);
    // A zero normal stays zero, since normalizing it would divide by zero.
    hit.normal = normal.length2() > 0 ? ToGlm(normal.normalized()) : Vector3(0.0f);
    hit.distance = distance;
    hit.collider = c.collider;
    // For a trigger or mesh this is the body it follows, for a solid part the body it belongs to;
    // a static collider reports null.
    hit.rigidbody = c.body ? c.body->rb : nullptr;
    hit.triangleIndex = c.collider->shape() == ColliderShape::Mesh ? triangle : -1;
}

// Calls `each(collider, shape, worldTransform)` for the shapes a query may meet on one object.
template <class Each>
void ForEachShape(const btCollisionObject* object, int mask, Each&& each) {
    const ObjectInfo* info = PhysicsWorld::InfoOf(object);
    // ObjectWanted has already tested this collider's mask and trigger flag, so it goes straight
    // through. Call ForEachShape only on objects that passed that test.
    if (info->collider) {
        each(*info->collider, object->getCollisionShape(), object->getWorldTransform());
        return;
    }
    const BodyState& body = *info->body;
    // parts is kept in compound order, so index i names both the collider and its child transform.
    // Reordering one without the other would report hits on the wrong collider.
    for (size_t i = 0; i < body.parts.size(); ++i) {
        ColliderState& part = *body.parts[i];
        if (!InMask(part, mask)) continue;
        each(part, part.shape.shape.get(),
             object->getWorldTransform() * body.compound->getChildTransform(static_cast<int>(i)));
    }
}

// State of one ray over a Walk: Visit takes each leaf, Test brings the ray into a shape's frame,
// and Record keeps the nearest hit or appends to `all`.
struct RayQuery {
    RayQuery(const btVector3& from, const btVector3& delta, float length_, int mask_, bool triggers_)
        : segment(from, delta, btVector3(0, 0, 0)), length(length_), mask(mask_), triggers(triggers_) {}
    Segment segment;
    float length;
    int mask;
    bool triggers;
    // Fraction of the segment at the nearest hit. Walk reads it by reference while Visit lowers
    // it; with `all` set it stays 1, so nothing along the ray is pruned.
    float best = 1.0f;
    std::vector<RaycastHit>* all = nullptr;  // every hit instead of the first
    const ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};
    int triangle = -1;

    void Visit(const btBroadphaseProxy* proxy) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ObjectWanted(object, mask, triggers)) return;
        ForEachShape(object, mask,
                     [&](const ColliderState& c, const btCollisionShape* shape, const btTransform& xf) {
                         Test(c, object, shape, xf);
                     });
    }

    void Test(const ColliderState& c, const btCollisionObject* object, const btCollisionShape* shape,
              const btTransform& xf) {
        const float limit = all ? 1.0f : best;
        // The basis is a pure rotation, so its transpose is its inverse. The delta is rotated but
        // not rescaled, so a t found in the local frame holds for the world segment too.
        const btMatrix3x3 toLocal = xf.getBasis().transpose();
        const btVector3 o = toLocal * (segment.from - xf.getOrigin());
        const btVector3 d = toLocal * segment.delta;
        float t = 0.0f;
        btVector3 n;
        int tri = -1;
        bool found = false;
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                found = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), limit,
                               t, n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                found = RaySphere(o, d, btVector3(0, 0, 0),
                                  static_cast<const btSphereShape*>(shape)->getRadius(), limit, t, n);
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                found = RayCapsule(o, d, capsule->getUpAxis(), capsule->getHalfHeight(), capsule->getRadius(),
                                   limit, t, n);
                break;
            }
            // Whatever is not a box, sphere or capsule. Bullet takes the world-space segment here,
            // and its callback returns a world normal, so this case records its own hit instead of
            // sharing the rotation at the end.
            default: {
                MeshRayCallback cb(limit);
                const btTransform from(btQuaternion::getIdentity(), segment.from);
                const btTransform to(btQuaternion::getIdentity(), segment.from + segment.delta);
                btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object), shape, xf,
                                                cb);
                // cb's fraction starts at the limit, so without this test a miss would be recorded
                // as a hit there.
                if (!cb.hasHit()) return;
                t = cb.m_closestHitFraction;
                tri = cb.triangle;
                Record(c, t, cb.normal, tri);
                return;
            }
        }
        if (found) Record(c, t, xf.getBasis() * n, tri);
    }

    // With `all`, a collider adds at most one entry, its nearest point. Otherwise only the raw hit
    // is kept and Raycast fills the result once, after the walk.
    void Record(const ColliderState& c, float t, const btVector3& worldNormal, int tri) {
        if (all) {
            all->emplace_back();
            FillHit(all->back(), c, segment.from + segment.delta * t, worldNormal, t * length, tri);
            return;
        }
        // Equal fractions pass, so of two colliders hit at the same distance the one visited last
        // is reported.
        if (t > best) return;
        best = t;
        hit = &c;
        normal = worldNormal;
        triangle = tri;
    }
};

// State of one swept shape over a Walk. The broadphase test is a ray from the shape's centre
// against boxes grown by its half extents; the leaves that pass get the exact test in Visit.
struct SweepQuery {
    SweepQuery(const btConvexShape* shape_, const btTransform& from_, const btTransform& to_,
               const btVector3& grow, float length_, int mask_, bool triggers_)
        : shape(shape_),
          from(from_),
          to(to_),
          segment(from_.getOrigin(), to_.getOrigin() - from_.getOrigin(), grow),
          length(length_),
          mask(mask_),
          triggers(triggers_) {}
    const btConvexShape* shape;
    btTransform from, to;
    Segment segment;
    float length;
    int mask;
    bool triggers;
    float best = 1.0f;
    const ColliderState* hit = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    int triangle = -1;

    void Visit(const btBroadphaseProxy* proxy) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ObjectWanted(object, mask, triggers)) return;
        ForEachShape(
            object, mask, [&](const ColliderState& c, const btCollisionShape* target, const btTransform& xf) {
                // The target's transform is given twice because it stands still during the cast.
                // The simplex solver holds state of one pair, so each pair gets a fresh one.
                if (target->isConvex()) {
                    btVoronoiSimplexSolver simplex;
                    btGjkConvexCast cast(shape, static_cast<const btConvexShape*>(target), &simplex);
                    btConvexCast::CastResult r;
                    if (!cast.calcTimeOfImpact(from, to, xf, xf, r)) return;
                    // Besides starting overlaps, this drops hits no nearer than the best so far.
                    // As best starts at 1, a convex shape first touched exactly at the end of the
                    // sweep is not reported.
                    if (r.m_fraction <= kStartOverlapFraction || r.m_fraction >= best) return;
                    best = r.m_fraction;
                    hit = &c;
                    point = r.m_hitPoint;
                    normal = r.m_normal;
                    triangle = -1;
                } else {
                    // Starting from best means a mesh hit that is accepted needs no further
                    // comparison.
                    MeshSweepCallback cb(best);
                    btCollisionWorld::objectQuerySingle(
                        shape, from, to, const_cast<btCollisionObject*>(object), target, xf, cb, 0.0f);
                    if (!cb.found) return;
                    best = cb.m_closestHitFraction;
                    hit = &c;
                    point = cb.point;
                    normal = cb.normal;
                    triangle = cb.triangle;
                }
            });
    }
};

// Reports whether two shapes touch; Bullet's narrow phase hands it every contact point it finds.
struct TouchResult final : btManifoldResult {
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    // Replaces the base version, which would store the point in a contact manifold that this query
    // does not have. Points with positive depth are gaps between the shapes; zero counts as
    // touching.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= 0.0f) touching = true;
    }
    bool touching = false;
};

// Tests each collider whose broadphase box meets the query's box. With stopAtFirst it only answers
// whether there is a hit, and count stays at 0 or 1.
struct OverlapCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        // Makes the remaining leaves cheap once the answer is known, whether or not the broadphase
        // heeds the returned false.
        if (stopAtFirst && count > 0) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!ObjectWanted(object, mask, triggers)) return true;
        ForEachShape(object, mask,
                     [&](ColliderState& c, const btCollisionShape* shape, const btTransform& xf) {
                         // The second condition is needed inside the loop as well, since one body
                         // can bring several parts in a single call.
                         if (c.queryStamp == stamp || (stopAtFirst && count > 0))
                             return;  // found through another part
                         if (!Touching(object, shape, xf)) return;
                         c.queryStamp = stamp;
                         ++count;
                         if (results) results->push_back(c.collider);
                     });
        return true;
    }
    bool Touching(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& xf) {
        const auto* queryShape = static_cast<const btConvexShape*>(query->getCollisionShape());
        if (shape->isConvex()) {
            // GJK alone answers overlap: it works on the shapes' cores, their margins are added here.
            const auto* convex = static_cast<const btConvexShape*>(shape);
            btGjkEpaSolver2::sResults r;
            // Distance is true only when the cores are apart. A sphere's core is its centre and
            // its margin the radius: radii 0.5 and 1 with centres 1.4 apart give 1.4 <= 1.5, a
            // touch.
            if (btGjkEpaSolver2::Distance(queryShape, query->getWorldTransform(), convex, xf,
                                          xf.getOrigin() - query->getWorldTransform().getOrigin(), r))
                return r.distance <= queryShape->getMargin() + convex->getMargin();
            // Overlapping cores touch whatever the margins are. Other outcomes mean GJK gave no
            // answer, and they go on to the full narrow phase below, as triangle meshes do.
            if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
        }
        // The wrappers only point at the shapes and transforms, so these must outlive
        // processCollision.
        const btCollisionObjectWrapper a(nullptr, queryShape, query, query->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper b(nullptr, shape, object, xf, -1, -1);
        btCollisionAlgorithm* algorithm =
            dispatcher->findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm) return false;
        TouchResult result(&a, &b);
        algorithm->processCollision(&a, &b, *dispatchInfo, &result);
        // The dispatcher hands out raw pool memory, and freeing it does not run the destructor.
        // Both calls are needed, in this order.
        algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algorithm);
        return result.touching;
    }
    btCollisionDispatcher* dispatcher = nullptr;
    const btDispatcherInfo* dispatchInfo = nullptr;
    const btCollisionObject* query = nullptr;
    int mask = -1;
    bool triggers = true;
    bool stopAtFirst = false;
    uint32_t stamp = 0;
    int count = 0;
    std::vector<Collider*>* results = nullptr;
};

// The unit direction and the length of a cast, or false for one that cannot be cast. A zero
// direction finds nothing; non-finite input is a programming error.
bool CastLine(const char* query, const Vector3& origin, const Vector3& direction, float maxDistance,
              bool assertOnInvalid, Vector3& unit, float& length) {
    // An infinite distance is allowed and is cut to kMaxQueryDistance below; only NaN is refused.
    // On a false return unit and length are left unset.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error("Physics::", query, ": origin, direction and distance must be finite numbers");
        assert(!assertOnInvalid && "a physics query was given a non-finite value; see the log");
        (void)assertOnInvalid;
        return false;
    }
    // The direction's length does not scale the cast: (0, 0, 5) with a distance of 10 gives unit
    // (0, 0, 1) and length 10.
    const float l = glm::length(direction);
    if (l < 1e-12f || maxDistance <= 0.0f) return false;
    unit = direction / l;
    length = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

// Despite its name, this turns Y onto `axis`: btCapsuleShape runs along its local Y and has to be
// laid along the query's axis. `axis` must be a unit vector.
btQuaternion AxisToY(const Vector3& axis) {
    return ToBt(Math::FromToRotation(Vector3(0, 1, 0), axis));
}

btVector3 HalfExtents(const btConvexShape& shape, const btQuaternion& rotation) {
    btVector3 mn, mx;
    shape.getAabb(btTransform(rotation), mn, mx);
    return mx;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
    Vector3 unit;
    float length;
    if (!CastLine("Raycast", origin, direction, maxDistance, settings_.assertOnInvalidState, unit, length))
        return false;
    // Must come before the walk: it builds pending colliders and, with auto-sync on, moves changed
    // ones, so the trees match the components.
    SyncForQuery();
    RayQuery q(ToBt(origin), ToBt(unit * length), length, mask, QueryTriggers(triggers, settings_));
    // walkStack_ is shared by the casts and cleared for each tree, so a visitor must not start
    // another cast.
    Walk(*broadphase_, q.segment, q.best, walkStack_, [&q](const btBroadphaseProxy* p) { q.Visit(p); });
    if (!q.hit) return false;
    // hit may be null when the caller only wants to know whether something is there.
    if (hit)
        FillHit(*hit, *q.hit, q.segment.from + q.segment.delta * q.best, q.normal, q.best * length,
                q.triangle);
    return true;
}

// hits is emptied before the input is checked, so a refused cast leaves no old results. A body
// contributes one entry for each of its parts that is hit.
int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                             QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits) {
    hits.clear();
    Vector3 unit;
    float length;
    if (!CastLine("RaycastAll", origin, direction, maxDistance, settings_.assertOnInvalidState, unit, length))
        return 0;
    SyncForQuery();
    RayQuery q(ToBt(origin), ToBt(unit * length), length, mask, QueryTriggers(triggers, settings_));
    q.all = &hits;
    Walk(*broadphase_, q.segment, q.best, walkStack_, [&q](const btBroadphaseProxy* p) { q.Visit(p); });
    // Leaves come only roughly near to far, and parts of one body in compound order, so sorting is
    // needed. The order of equal distances is not defined.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return static_cast<int>(hits.size());
}

// Expects a unit direction and a positive length, as CastLine gives them. `start` is the shape's
// centre and the rotation stays fixed along the way, so one set of half extents serves the whole
// motion.
bool PhysicsWorld::Sweep(const btConvexShape& shape, const btQuaternion& rotation, const Vector3& start,
                         const Vector3& unit, float length, int mask, QueryTriggerInteraction triggers,
                         RaycastHit* hit) {
    SyncForQuery();
    const btTransform from(rotation, ToBt(start));
    const btTransform to(rotation, ToBt(start + unit * length));
    SweepQuery q(&shape, from, to, HalfExtents(shape, rotation), length, mask,
                 QueryTriggers(triggers, settings_));
    Walk(*broadphase_, q.segment, q.best, walkStack_, [&q](const btBroadphaseProxy* p) { q.Visit(p); });
    if (!q.hit) return false;
    if (hit) FillHit(*hit, *q.hit, q.point, q.normal, q.best * length, q.triangle);
    return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              float maxDistance, int mask, QueryTriggerInteraction triggers,
                              RaycastHit* hit) {
    Vector3 unit;
    float length;
    if (!CastLine("SphereCast", origin, direction, maxDistance, settings_.assertOnInvalidState, unit, length))
        return false;
    // Without a positive radius the sphere is a point and the cast becomes a ray. Written as a
    // negation so that a NaN radius takes this path too.
    if (!(radius > 0.0f)) return Raycast(origin, direction, maxDistance, mask, triggers, hit);
    const btSphereShape sphere(radius);
    return Sweep(sphere, btQuaternion::getIdentity(), origin, unit, length, mask, triggers, hit);
}

bool PhysicsWorld::CapsuleCast(const Vector3& p1, const Vector3& p2, float radius, const Vector3& direction,
                               float maxDistance, int mask, QueryTriggerInteraction triggers,
                               RaycastHit* hit) {
    Vector3 unit;
    float length;
    // The second point is checked with the first by passing the pair's sum.
    if (!CastLine("CapsuleCast", p1 + p2, direction, maxDistance, settings_.assertOnInvalidState, unit,
                  length))
        return false;
    const Vector3 axis = p2 - p1;
    const float h = glm::length(axis);
    // Points this close give no usable axis, so the capsule is treated as a sphere at p1. This
    // precedes the radius test, so with a zero radius too it ends as a ray, while a longer capsule
    // without radius finds nothing.
    if (h < 1e-6f) return SphereCast(p1, radius, direction, maxDistance, mask, triggers, hit);
    if (!(radius > 0.0f)) return false;
    // Bullet's height is the distance between the cap centres, without the caps. Points (0, 0, 0)
    // and (0, 2, 0) with radius 0.5 give height 2, centre (0, 1, 0) and a total length of 3.
    const btCapsuleShape capsule(radius, h);
    return Sweep(capsule, AxisToY(axis / h), (p1 + p2) * 0.5f, unit, length, mask, triggers, hit);
}

// Collects candidates by bounding box and lets OverlapCallback test them exactly. It appends to
// results without clearing; OverlapSphere and OverlapCapsule do that first.
int PhysicsWorld::Overlap(const btConvexShape& shape, const btTransform& pose, int mask,
                          QueryTriggerInteraction triggers, std::vector<Collider*>* results) {
    SyncForQuery();
    // A temporary carrier for the shape and pose that the narrow phase asks for. It is never added
    // to the world, so it cannot turn up in its own results.
    btCollisionObject query;
    query.setCollisionShape(const_cast<btConvexShape*>(&shape));
    query.setWorldTransform(pose);
    OverlapCallback cb;
    cb.dispatcher = dispatcher_.get();
    cb.dispatchInfo = &dynamics_->getDispatchInfo();
    cb.query = &query;
    cb.mask = mask;
    cb.triggers = QueryTriggers(triggers, settings_);
    cb.stopAtFirst = results == nullptr;
    // Zero is skipped when the counter wraps, because a collider that no overlap has found yet
    // holds stamp 0 and would pass for already counted.
    if (++queryStamp_ == 0) ++queryStamp_;
    cb.stamp = queryStamp_;
    cb.results = results;
    btVector3 mn, mx;
    shape.getAabb(pose, mn, mx);
    broadphase_->aabbTest(mn, mx, cb);
    return cb.count;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int mask,
                                QueryTriggerInteraction triggers, std::vector<Collider*>* results) {
    if (results) results->clear();
    if (!IsFinite(center) || !std::isfinite(radius)) {
        Log::Error("Physics::OverlapSphere: centre and radius must be finite numbers");
        assert(!settings_.assertOnInvalidState &&
               "a physics query was given a non-finite value; see the log");
        return 0;
    }
    // Unlike SphereCast, an overlap without a positive radius finds nothing rather than testing a
    // point.
    if (!(radius > 0.0f)) return 0;
    const btSphereShape sphere(radius);
    return Overlap(sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), mask, triggers, results);
}

int PhysicsWorld::OverlapCapsule(const Vector3& p1, const Vector3& p2, float radius, int mask,
                                 QueryTriggerInteraction triggers, std::vector<Collider*>* results) {
    if (results) results->clear();
    if (!IsFinite(p1) || !IsFinite(p2) || !std::isfinite(radius)) {
        Log::Error("Physics::OverlapCapsule: points and radius must be finite numbers");
        assert(!settings_.assertOnInvalidState &&
               "a physics query was given a non-finite value; see the log");
        return 0;
    }
    const Vector3 axis = p2 - p1;
    const float h = glm::length(axis);
    // The same reduction as in CapsuleCast. OverlapSphere clears and checks again, which is
    // harmless as nothing has been added yet.
    if (h < 1e-6f) return OverlapSphere(p1, radius, mask, triggers, results);
    if (!(radius > 0.0f)) return 0;
    const btCapsuleShape capsule(radius, h);
    return Overlap(capsule, btTransform(AxisToY(axis / h), ToBt((p1 + p2) * 0.5f)), mask, triggers, results);
}

}  // namespace engine::detail
