/*
 * Maintains the scene tree: who owns whom, sibling order, and the cached activeInHierarchy_ flag.
 * Ownership runs downward through shared_ptr lists held by a parent or a scene, while parent_ and
 * scene_ are raw pointers back up, so a move has to change both sides. SetActive and SetParent
 * both finish in UpdateActiveInHierarchy, which carries a change down the subtree and has the
 * engine activate or deactivate components. Callbacks may alter the lists being walked, so those
 * loops go by index and read the size again at each step.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), transform_(*this) {
    name_ = std::move(name);
}

GameObject::~GameObject() = default;

GameObject* GameObject::CreateChild(std::string name) { return engine_->CreateObject(std::move(name), this); }

void GameObject::SetActive(bool active) {
    if (IsDestroyed() || activeSelf_ == active) return;
    activeSelf_ = active;
    // A root takes its scene as an active parent; an object not yet placed in a scene stays
    // inactive whatever activeSelf_ says.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr;
    UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !IsDestroyed();
    // An unchanged flag ends the walk here. When a parent turns on, a child with activeSelf_ false
    // computes false again, so nothing below it is touched.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    HierarchyChanged();
    // While building_ is set, only the flags move; components get no activate or deactivate call
    // from here.
    const bool quiet = engine_->building_;
    if (now) {
        // Parents before children.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (!quiet && !c->IsDestroyed()) engine_->ActivateComponent(*c);
            if (!activeInHierarchy_) return;  // a callback deactivated us again
        }
        // Passes the current flag, not true: one child's callback may switch this object off, and
        // the remaining children must then stay off.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
    } else {
        // Children before parents.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(false);
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (!quiet && !c->IsDestroyed()) engine_->DeactivateComponent(*c);
        }
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (IsDestroyed() || newParent == parent_) return;
    // Walks up from the new parent, this object included. With B under A, A.SetParent(B) visits B,
    // then A, and is refused; otherwise the two would own each other, cut off from the scene.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("SetParent: {} cannot become a child of its own descendant {}", name_, newParent->name_);
            return;
        }
    }
    if (newParent && newParent->IsDestroyed()) return;

    // The world pose depends on the parent chain, so it is read before parent_ changes.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();

    // Take our owning pointer out of the old list.
    std::vector<std::shared_ptr<GameObject>>& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    // This copy keeps the object alive: the erase below may drop the only other owner while the
    // method is still running.
    std::shared_ptr<GameObject> self = *it;
    from.erase(it);
    HierarchyChanged();

    Scene* newScene = newParent ? newParent->scene_ : scene_;
    if (newParent)
        newParent->children_.push_back(self);
    else
        newScene->roots_.push_back(self);
    parent_ = newParent;
    // Each object stores its own scene_, so a move across scenes rewrites the whole subtree.
    if (newScene != scene_) Visit([newScene](GameObject& g) { g.scene_ = newScene; });

    if (worldPositionStays) {
        if (newParent) {
            Transform& pt = newParent->transform_;
            transform_.SetLocalPosition(Vec3(pt.WorldToLocalMatrix() * Vec4(worldPos, 1.0f)));
            transform_.SetLocalRotation(glm::inverse(pt.rotation()) * worldRot);
            Vec3 ps = pt.lossyScale();
            // A parent axis scaled to zero gives a local scale of 0 instead of a division by zero.
            // Otherwise world scale 6 under parent scale 2 becomes 3.
            auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
            transform_.SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
        } else {
            transform_.SetLocalPosition(worldPos);
            transform_.SetLocalRotation(worldRot);
            transform_.SetLocalScale(worldScale);
        }
    }
    // Moving between two active parents leaves the flag as it was, so no component is activated or
    // deactivated.
    UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = GetSiblingIndex();
    if (current < 0) return;
    auto self = list[static_cast<size_t>(current)];
    list.erase(list.begin() + current);
    // Clamped after the removal, so size() is the last valid slot: with 4 siblings, index 9
    // becomes 3, the end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, self);
    HierarchyChanged();
}

// The first live child with a matching name is taken at each level, with no going back: if two
// children are called "a", "a/b" searches only the first. An empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : at->children_)
            if (!c->IsDestroyed() && c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

Component* GameObject::GetComponentAt(int index) const {
    if (index < 0 || index >= static_cast<int>(components_.size())) return nullptr;
    return components_[static_cast<size_t>(index)].get();
}

void GameObject::Visit(const std::function<void(GameObject&)>& fn) {
    fn(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

// The component is linked to its object and listed before init runs, so init can reach both; the
// engine hears of it only afterwards, with its data set. On a destroyed object the component is
// dropped and the result is null.
Component* GameObject::AttachComponent(std::shared_ptr<Component> c, const std::function<void(Component&)>& init) {
    if (IsDestroyed()) {
        Log::Warning("AddComponent on destroyed object {}", name_);
        return nullptr;
    }
    c->gameObject_ = this;
    components_.push_back(c);
    if (init) init(*c);
    engine_->ComponentCreated(*c);
    return c.get();
}

}  // namespace engine
