// PhysicsWorld: the layer matrix and ignored collider pairs, and the contact filter that applies them.
#include "engine/physics/detail/physics_world.h"

#include <utility>

namespace engine::detail {

namespace {

uint64_t IgnoreKey(const Collider* a, const Collider* b) {
    uint64_t x = a->HandleIndex(), y = b->HandleIndex();
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
}

}  // namespace

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision(", a, ", ", b, "): layers are 0..31");
        return;
    }
    const uint32_t before = layerMatrix_[a];
    if (ignore) {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    } else {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    }
    if (layerMatrix_[a] != before) RecomputeFilterMasks((1u << a) | (1u << b));
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix_[a] & (1u << b)) == 0;
}

void PhysicsWorld::RecomputeFilterMasks(uint32_t changedLayers) {
    // Bullet only asks the filter when a pair first overlaps: objects on the layers concerned are
    // put back into the world to be asked again.
    for (ColliderState* c : colliders_) {
        if (c->role != ColliderState::Role::Own || !(changedLayers & (1u << c->layer))) continue;
        UpdateOwnInfo(*c);
        if (c->inWorld) {
            RemoveOwnObject(*c);
            AddOwnObject(*c);
        }
    }
    for (BodyState* b : bodies_) {
        if (!(b->info.layerBits & changedLayers)) continue;
        b->readd = b->inWorld;
        QueueBody(b);
    }
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) {
        Log::Error("IgnoreCollision needs two different colliders");
        return;
    }
    const uint64_t key = IgnoreKey(a, b);
    auto it = ignores_.find(key);
    // A stale entry (a collider with the same handle slot that is gone) does not count.
    if (it != ignores_.end() && (it->second.a.Get() == nullptr || it->second.b.Get() == nullptr)) {
        ignores_.erase(it);
        it = ignores_.end();
    }
    const bool present = it != ignores_.end();
    if (present == ignore) return;
    if (ignore) {
        ignores_.emplace(key, IgnoreEntry{a, b});
        ++a->ignoreCount_;
        ++b->ignoreCount_;
    } else {
        ignores_.erase(it);
        --a->ignoreCount_;
        --b->ignoreCount_;
    }
    // Both sides are asked again; a pair that now must not touch loses its contacts at once.
    for (Collider* c : {a, b}) {
        ColliderState* s = c->state_;
        if (!s) continue;
        if (s->role == ColliderState::Role::Own) {
            UpdateOwnInfo(*s);
            if (s->inWorld) {
                RemoveOwnObject(*s);
                AddOwnObject(*s);
            }
        } else if (s->role == ColliderState::Role::Part) {
            s->body->readd = s->body->inWorld;
            QueueBody(s->body);
        }
    }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    if (!a || !b || a->ignoreCount_ == 0 || b->ignoreCount_ == 0) return false;
    auto it = ignores_.find(IgnoreKey(a, b));
    return it != ignores_.end() && it->second.a.Get() && it->second.b.Get();
}

bool PhysicsWorld::CollidersInteract(const ColliderState& a, const ColliderState& b) const {
    if (!(layerMatrix_[a.layer] & (1u << b.layer))) return false;
    return !GetIgnoreCollision(a.collider, b.collider);
}

bool PhysicsWorld::ObjectsInteract(const ObjectInfo* a, const ObjectInfo* b) const {
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;
    if (!a->dynamic && !b->dynamic) {
        // Contacts need a dynamic body; a trigger needs a rigidbody, kinematic or not, on one side.
        if (!a->trigger && !b->trigger) return false;
        if (!a->body && !b->body) return false;
    }
    if (!(a->collideMask & b->layerBits)) return false;
    if (a->ignores && b->ignores) {
        // Refused only when every collider pair between the two is ignored; mixed pairs are sorted
        // out contact by contact (FilterContacts).
        auto collidersOf = [](const ObjectInfo* i, const ColliderState* const*& begin, size_t& count) {
            if (i->collider) {
                begin = &i->collider;
                count = 1;
            } else {
                begin = i->body->parts.data();
                count = i->body->parts.size();
            }
        };
        const ColliderState* const* ca;
        const ColliderState* const* cb;
        size_t na, nb;
        collidersOf(a, ca, na);
        collidersOf(b, cb, nb);
        for (size_t i = 0; i < na; ++i)
            for (size_t k = 0; k < nb; ++k)
                if (!GetIgnoreCollision(ca[i]->collider, cb[k]->collider)) return true;
        return false;
    }
    return true;
}

ColliderState* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    const ObjectInfo* info = InfoOf(object);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    const BodyState* b = info->body;
    if (!b || b->parts.empty()) return nullptr;
    if (b->parts.size() == 1) return b->parts[0];
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->parts.size())
        return b->parts[static_cast<size_t>(childIndex)];
    return nullptr;
}

ColliderState* PhysicsWorld::ColliderOfShape(const btCollisionObjectWrapper* wrapper) {
    // A compound's child and a mesh carry their collider; a triangle of a mesh is a temporary shape
    // whose parent wrapper is the mesh's.
    for (const btCollisionObjectWrapper* w = wrapper; w; w = w->m_parent)
        if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<ColliderState*>(p);
    const ObjectInfo* info = InfoOf(wrapper->getCollisionObject());
    return info ? info->collider : nullptr;
}

void PhysicsWorld::FilterContacts() {
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const ObjectInfo* a = InfoOf(m->getBody0());
        const ObjectInfo* b = InfoOf(m->getBody1());
        if (!a || !b || (!a->childFilter && !b->childFilter)) continue;
        for (int p = m->getNumContacts() - 1; p >= 0; --p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            const ColliderState* ca = ColliderOf(m->getBody0(), pt.m_index0);
            const ColliderState* cb = ColliderOf(m->getBody1(), pt.m_index1);
            if (!ca || !cb || !CollidersInteract(*ca, *cb)) m->removeContactPoint(p);
        }
    }
}

}  // namespace engine::detail
