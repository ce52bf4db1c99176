// Scene objects: a name, a transform, children and components.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Engine;
class Scene;

// GameObject: owned by its parent, or by its scene when at the root. Owns its components and children.
// Create them through Engine::CreateObject (or GameObject::CreateChild); never with new.
class GameObject final : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    // Creates a child object (at the parent's origin, local pose identity).
    GameObject* CreateChild(std::string name);

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation calls OnEnable (and Awake the first time) of components, parents before children;
    // deactivation calls OnDisable, children before parents, and stops the components' routines.
    void SetActive(bool active);

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: to the root of its scene). With worldPositionStays the
    // world pose is kept by changing the local one; otherwise the local pose is kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // "a/b/c": a path of child names below this object (active or not). nullptr when absent.
    GameObject* FindChild(std::string_view path) const;
    // "Root/child" from the scene root, for logs.
    std::string Path() const;

    // --- components ---
    // Lookups by type match derived classes (GetComponent<Base> finds a Derived) and interfaces a
    // component implements, in the order the components were added; destroyed ones are skipped.
    // They cost no dynamic_cast after the first lookup of a type on a class (ComponentType.h).
    // Adds a component. `init` runs before Awake, the way scene data is set on a loaded object.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* AddComponentWith(const std::function<void(T&)>& init);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // Depth-first, this object first. Inactive objects are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    // The same lookups appending to `out` (whose memory is reused; nothing is cleared).
    template <typename T>
    void AppendComponents(std::vector<T*>& out) const;
    template <typename T>
    void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    int componentCount() const { return static_cast<int>(components_.size()); }
    Component* GetComponentAt(int index) const;

    // Visits this object and its descendants depth-first (children in order).
    void Visit(const std::function<void(GameObject&)>& fn);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;

    Component* AttachComponent(std::shared_ptr<Component> c, const std::function<void(Component&)>& init);
    void UpdateActiveInHierarchy(bool parentActive);

    Engine* engine_;
    Transform transform_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when placed under an active parent / scene
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    c->cloner_ = &Component::CloneAs<T>;
    c->componentType_ = &ComponentTypeOf<T>();
    return static_cast<T*>(AttachComponent(std::move(c), {}));
}

template <typename T>
T* GameObject::AddComponentWith(const std::function<void(T&)>& init) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto c = std::make_shared<T>();
    c->cloner_ = &Component::CloneAs<T>;
    c->componentType_ = &ComponentTypeOf<T>();
    return static_cast<T*>(AttachComponent(std::move(c), [&init](Component& base) { init(static_cast<T&>(base)); }));
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->IsDestroyed())
            if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    AppendComponents(out);
    return out;
}

template <typename T>
void GameObject::AppendComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (!c->IsDestroyed())
            if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
        if (child->IsDestroyed()) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    AppendComponentsInChildren(out, includeInactive);
    return out;
}

template <typename T>
void GameObject::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    AppendComponents(out);
    for (const auto& child : children_) {
        if (child->IsDestroyed()) continue;
        child->AppendComponentsInChildren(out, includeInactive);
    }
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
