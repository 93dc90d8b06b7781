// GameObject: components, lookups through the hierarchy and messages by name.
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Carries out component ownership, searches through the object tree and delivery of messages by
// method name. Create, Find, SetActive and the follow-up to a new component go to the current
// World, while the other searches walk Transform parents and children here. Component lookups
// match with IsA, so asking for a base type also finds derived components. The three message calls
// share DeliverMessage, whose counts decide whether a missing receiver is logged.
GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go first (the Transform last), while the object is still whole.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(std::string name) { return World::Current().CreateObject(std::move(name)); }
GameObject* GameObject::Find(std::string_view nameOrPath) { return World::Current().Find(nameOrPath); }

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// Walks the tree depth first with an explicit stack. Roots and children are pushed in reverse so
// they pop in their own order: roots A and B, with C and D under A, are visited as A, C, D, B.
// FindWithTag relies on this order for its first match.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack = World::Current().Roots();
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Children of an inactive object are not pushed, so its whole subtree drops out.
        if (!o->activeInHierarchy()) continue;
        if (o->tag_ == tag) out.push_back(o);
        const auto& ch = o->transform()->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    return out;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer ", layer, " for \"", Path(), "\" is outside 0..31; kept ", layer_);
        return;
    }
    layer_ = layer;
}

// Without a World only the object's own flag changes; activeInHierarchy_ stays as it was.
void GameObject::SetActive(bool value) {
    if (World* w = World::CurrentOrNull()) w->SetObjectActive(this, value);
    else activeSelf_ = value;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (Transform* p = transform_->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}

// Asks the topmost object, because scene_ belongs to roots and a child's own value does not count.
int GameObject::SceneHandle() const { return transform_->root()->gameObject()->scene_; }

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.factory) {
        Log::Error("AddComponent: ", type.name, " cannot be created (abstract or not registered with a factory)");
        return nullptr;
    }
    if (type.IsA(&Transform::StaticType())) {
        Log::Error("AddComponent: \"", Path(), "\" already has its Transform");
        return transform_;
    }
    Component* c = type.factory();
    c->owner_ = this;
    components_.emplace_back(c);
    // The World is told last, when the owner is set and the list already holds the component.
    if (World* w = World::CurrentOrNull()) w->OnComponentAdded(this, c);
    return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->Type().IsA(&type)) return c.get();
    return nullptr;
}

// Depth first, this object before its children. An inactive object ends the search of its branch,
// but a staged one (attached_ false) is still searched, since its activeInHierarchy_ has not been
// set yet.
Component* GameObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && attached_) return nullptr;
    if (Component* c = GetComponent(type)) return c;
    for (Transform* ch : transform_->children())
        if (Component* c = ch->gameObject()->GetComponentInChildren(type, includeInactive)) return c;
    return nullptr;
}

void GameObject::CollectInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const {
    if (!includeInactive && !activeInHierarchy_ && attached_) return;
    for (const auto& c : components_)
        if (c->Type().IsA(&type)) out.push_back(c.get());
    for (Transform* ch : transform_->children()) ch->gameObject()->CollectInChildren(type, includeInactive, out);
}

// Starts at this object itself and ignores active flags on the way up.
Component* GameObject::GetComponentInParent(const TypeInfo& type) const {
    for (const GameObject* o = this; o; o = o->transform_->parent() ? o->transform_->parent()->gameObject() : nullptr) {
        if (Component* c = o->GetComponent(type)) return c;
    }
    return nullptr;
}

// Returns how many components ran the method; a failed invoke is logged and not counted.
int GameObject::DeliverMessage(std::string_view method, const MethodArg& arg) {
    int received = 0;
    // Receivers may add or remove components; walk a stable list of handles.
    std::vector<Ref<Component>> targets;
    for (const auto& c : components_)
        if (c->Type().FindMethod(method)) targets.emplace_back(c.get());
    for (auto& r : targets) {
        // Resolved only when its turn comes, so a component destroyed by an earlier receiver reads
        // as null and is skipped.
        Component* c = r.Get();
        if (!c) continue;
        // Only Behaviours can be switched off; other components with the method get the message
        // regardless. On a staged object the check is waived.
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled() && attached_) continue;
        const MethodInfo* m = c->Type().FindMethod(method);
        std::string error;
        if (!m->invoke(c, arg, &error)) {
            Log::Error("Message \"", method, "\" to ", c->Type().name, " on \"", Path(), "\": ", error);
            continue;
        }
        ++received;
    }
    return received;
}

void GameObject::SendMessage(std::string_view method, const MethodArg& arg, SendOptions options) {
    if (DeliverMessage(method, arg) == 0 && options == SendOptions::RequireReceiver)
        Log::Error("SendMessage \"", method, "\" on \"", Path(), "\" has no receiver");
}

void GameObject::SendMessageUpwards(std::string_view method, const MethodArg& arg, SendOptions options) {
    int received = 0;
    for (Ref<GameObject> o = this; o;) {
        GameObject* go = o.Get();
        received += go->DeliverMessage(method, arg);
        // A receiver may have destroyed the object, and then there is no parent to go on to. The
        // parent is read after delivery, so a reparenting done by a receiver steers the rest of
        // the walk.
        if (!o) break;
        Transform* p = o->transform_->parent();
        o = p ? p->gameObject() : nullptr;
    }
    if (received == 0 && options == SendOptions::RequireReceiver)
        Log::Error("SendMessageUpwards \"", method, "\" from \"", Path(), "\" has no receiver");
}

void GameObject::BroadcastMessage(std::string_view method, const MethodArg& arg, SendOptions options) {
    std::vector<Ref<GameObject>> all{Ref<GameObject>(this)};
    // The list grows while it is walked, which gathers the subtree level by level; an index
    // survives the reallocations that would break an iterator. Everything is gathered before the
    // first delivery, so children added by receivers are not reached.
    for (size_t i = 0; i < all.size(); ++i)
        if (GameObject* o = all[i].Get())
            for (Transform* ch : o->transform_->children()) all.emplace_back(ch->gameObject());
    int received = 0;
    // Activity is tested at delivery, so an object that an earlier receiver switched off or
    // destroyed gets nothing.
    for (auto& r : all)
        if (GameObject* o = r.Get(); o && (o->activeInHierarchy_ || !o->attached_)) received += o->DeliverMessage(method, arg);
    if (received == 0 && options == SendOptions::RequireReceiver)
        Log::Error("BroadcastMessage \"", method, "\" from \"", Path(), "\" has no receiver");
}

}  // namespace engine
