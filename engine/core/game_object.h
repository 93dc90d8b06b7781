// GameObject: a named node of a scene with a tag, a layer, an active flag, one Transform and the
// components it owns. Objects are owned by the World; game code holds Ref<GameObject> handles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

enum class SendOptions { DontRequireReceiver, RequireReceiver };

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new object in the active scene, live at once (its components wake as they are added).
    static GameObject* Create(std::string name = "GameObject");
    // The first active object with this name, or a path "Root/Child" from a scene root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    // The path of names from the scene root, "Player/Camera".
    std::string Path() const;
    int SceneHandle() const;

    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);

    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (c->Type().IsA(&T::StaticType())) out.push_back(static_cast<T*>(c.get()));
    }
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        std::vector<Component*> found;
        CollectInChildren(T::StaticType(), includeInactive, found);
        for (Component* c : found) out.push_back(static_cast<T*>(c));
    }
    Component* GetComponentInParent(const TypeInfo& type) const;
    template <class T>
    T* GetComponentInParent() const {
        return static_cast<T*>(GetComponentInParent(T::StaticType()));
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the registered method `method` on every behaviour of this object (and, Upwards, of its
    // parents; Broadcast, of its children). No receiver is needed unless asked for.
    void SendMessage(std::string_view method, const MethodArg& arg = {},
                     SendOptions options = SendOptions::DontRequireReceiver);
    void SendMessageUpwards(std::string_view method, const MethodArg& arg = {},
                            SendOptions options = SendOptions::DontRequireReceiver);
    void BroadcastMessage(std::string_view method, const MethodArg& arg = {},
                          SendOptions options = SendOptions::DontRequireReceiver);

private:
    friend class World;
    explicit GameObject(std::string name);
    void CollectInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;
    int DeliverMessage(std::string_view method, const MethodArg& arg);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when attached to the world
    bool attached_ = false;           // false while a loader stages it
    bool persistent_ = false;
    int scene_ = 0;                   // handle of the scene a root belongs to
    int32_t worldIndex_ = -1;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

}  // namespace engine
