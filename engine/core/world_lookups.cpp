// World: finding objects by name or path and components by type.
#include "engine/core/world.h"

namespace engine {

// Searches the object trees depth first, parent before children, for a name, a path or a component
// type. The World methods loop over the roots, scene roots before persistent ones, and static
// helpers recurse below each. Unless inactive objects are asked for, an inactive one ends the
// search of its whole subtree. Searches for a single result stop at the first match, so this order
// decides between duplicates.
static GameObject* FindInTree(GameObject* o, std::string_view name, bool includeInactive) {
    if (!includeInactive && !o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (Transform* c : o->transform()->children())
        if (GameObject* f = FindInTree(c->gameObject(), name, includeInactive)) return f;
    return nullptr;
}

// A fresh list with persistent roots first, the reverse of the search order; changing it leaves
// the World's own lists alone.
std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out = persistentRoots_;
    out.insert(out.end(), sceneRoots_.begin(), sceneRoots_.end());
    return out;
}

GameObject* World::Find(std::string_view nameOrPath, bool includeInactive) const {
    // Any slash selects the path search, so "/Door" matches only a root, while "Door" matches at
    // any depth.
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = FindByPath(nameOrPath, includeInactive);
        return (o && (includeInactive || o->activeInHierarchy())) ? o : nullptr;
    }
    for (const auto* roots : {&sceneRoots_, &persistentRoots_})
        for (GameObject* r : *roots)
            if (GameObject* f = FindInTree(r, nameOrPath, includeInactive)) return f;
    return nullptr;
}

GameObject* World::FindByPath(std::string_view path, bool includeInactive) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "A/B/C" splits into first "A" and rest "B/C"; "A/" leaves rest empty and so returns the root
    // itself.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* roots : {&sceneRoots_, &persistentRoots_}) {
        for (GameObject* r : *roots) {
            if (r->name() != first) continue;
            if (!includeInactive && !r->activeInHierarchy()) continue;
            if (rest.empty()) return r;
            // Roots may share a name, so a path that fails below one goes on to the next.
            if (Transform* t = r->transform()->Find(rest)) {
                if (includeInactive || t->gameObject()->activeInHierarchy()) return t->gameObject();
            }
        }
    }
    return nullptr;
}

static Component* FindTypeInTree(GameObject* o, const TypeInfo& type, bool includeInactive) {
    if (!includeInactive && !o->activeInHierarchy()) return nullptr;
    // An object being destroyed offers none of its components, but its children are still
    // searched.
    if (!o->IsDestroying())
        for (const auto& c : o->components())
            if (c->Type().IsA(&type) && !c->IsDestroying()) return c.get();
    for (Transform* ch : o->transform()->children())
        if (Component* f = FindTypeInTree(ch->gameObject(), type, includeInactive)) return f;
    return nullptr;
}

Component* World::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
    for (const auto* roots : {&sceneRoots_, &persistentRoots_})
        for (GameObject* r : *roots)
            if (Component* f = FindTypeInTree(r, type, includeInactive)) return f;
    return nullptr;
}

static void CollectTypeInTree(GameObject* o, const TypeInfo& type, bool includeInactive,
                              std::vector<Component*>& out) {
    if (!includeInactive && !o->activeInHierarchy()) return;
    for (const auto& c : o->components())
        if (c->Type().IsA(&type)) out.push_back(c.get());
    for (Transform* ch : o->transform()->children())
        CollectTypeInTree(ch->gameObject(), type, includeInactive, out);
}

// Matches are appended: out is not cleared, so a caller reusing a vector must empty it first.
void World::FindObjectsOfType(const TypeInfo& type, std::vector<Component*>& out,
                              bool includeInactive) const {
    for (const auto* roots : {&sceneRoots_, &persistentRoots_})
        for (GameObject* r : *roots) CollectTypeInTree(r, type, includeInactive, out);
}

}  // namespace engine
