// Base of everything that lives in a scene (scene objects and components), and Ref<T>, the
// reference that reads as none once its target is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Engine;

// Object: a named, uniquely numbered thing owned by a scene.
// Ownership: scene objects are owned by their parent (or their scene, at the root); components by
// their scene object. Everyone else holds a Ref<T> (across frames) or a raw pointer borrowed for the
// current call. Once destroyed, IsDestroyed() is true at once and every Ref reads as none; the
// memory itself is released at the end of the frame, so a call already running on a destroyed
// object finishes safely.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object& other);
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) {
        name_ = std::move(name);
        ++hierarchyStamp_;
    }
    std::uint64_t InstanceId() const { return id_; }
    bool IsDestroyed() const { return destroyed_; }

    // True while Destroy() has been asked for but the end of the frame has not come yet.
    bool IsDestroyPending() const { return destroyPending_; }

    // Changes whenever what a search of the scenes by name sees may have changed: an object created,
    // destroyed, renamed, activated or deactivated, given another parent or sibling place, a scene
    // emptied or replaced. Process-wide (main thread only); Engine::Find keeps its answers while it
    // stays the same.
    static std::uint64_t HierarchyStamp() { return hierarchyStamp_; }

protected:
    std::string name_;
    static void HierarchyChanged() { ++hierarchyStamp_; }

private:
    friend class Engine;
    friend class GameObject;
    std::uint64_t id_;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    static inline std::uint64_t hierarchyStamp_ = 0;
};

// Ref<T>: a non-owning reference to an Object (or derived). Reads as none once the target is destroyed.
// Dereferencing a Ref keeps the target's memory alive for the whole expression.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Weak()) {}
    // From a borrowed pointer to a live object.
    Ref(T* raw) {
        if (raw) {
            auto* base = const_cast<Object*>(static_cast<const Object*>(raw));
            if (auto owner = base->weak_from_this().lock()) ptr_ = std::static_pointer_cast<T>(owner);
        }
    }
    Ref(T& raw) : Ref(&raw) {}

    // The target, or nullptr once it is destroyed (or if never set).
    T* Get() const {
        T* p = ptr_.lock().get();
        return (p && !static_cast<const Object*>(p)->IsDestroyed()) ? p : nullptr;
    }
    std::shared_ptr<T> Lock() const {
        auto p = ptr_.lock();
        if (p && static_cast<const Object*>(p.get())->IsDestroyed()) return nullptr;
        return p;
    }
    std::shared_ptr<T> operator->() const { return Lock(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }
    template <typename U>
    bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }

    void Reset() { ptr_.reset(); }
    const std::weak_ptr<T>& Weak() const { return ptr_; }

private:
    std::weak_ptr<T> ptr_;
};

// True when p is set and its target has not been destroyed.
inline bool Alive(const Object* p) { return p && !p->IsDestroyed(); }

}  // namespace engine
