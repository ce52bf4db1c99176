// Components: the behaviours attached to scene objects, and their lifecycle.
//
// Lifecycle, in order (see docs/ARCHITECTURE.md for the whole frame):
//   Awake       once, when the component first exists on an object that is active in the hierarchy
//               (for a scene being loaded: after the whole scene is built, in creation order).
//   OnEnable    after Awake, and at each later activation (object activated or component enabled).
//   Start       once, at the start of the first frame in which the component is active and enabled.
//   Update      each frame, for active and enabled components that had their Start.
//   LateUpdate  each frame, after every Update, the routines and the tweens.
//   OnGUI       each frame, the immediate-mode interface pass, after LateUpdate.
//   OnDisable   at each deactivation, and before OnDestroy if still active.
//   OnDestroy   once, when destroyed (children before parents).
//   OnApplicationPause(true/false), OnApplicationQuit: from Engine::SetPaused and Engine::Quit.
//   OnApplicationFocus(false/true): from Engine::SetFocused (a full-screen view of the platform, such as
//               an advert, covers the game's window; the frame goes on).
// Components created during a frame get Awake/OnEnable at once, and Start and their first Update in
// the next frame. A component destroyed during a frame gets no further calls of that frame.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace engine {

class GameObject;
class Transform;
class Engine;

// The readable C++ name of a type ("Brelk::UI::UIManager").
std::string DemangledTypeName(const std::type_info& type);

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // --- routines ---
    // Starts a routine owned by this component; runs it at once up to its first wait.
    // Returns 0 (and starts nothing) when the object is inactive or the component destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // --- delayed calls by name ---
    // Methods callable by name through Invoke; registered by the component (usually in its
    // constructor) as member functions, so that a copy made by Instantiate calls its own.
    template <typename T>
    void RegisterMethod(const std::string& name, void (T::*method)()) {
        methods_[name] = [method](Component& self) { (static_cast<T&>(self).*method)(); };
    }
    // Calls the named method after `seconds` of game (scaled) time; with repeatRate > 0, again every
    // repeatRate seconds. An unknown name logs a warning and schedules nothing.
    void Invoke(const std::string& name, float seconds, float repeatRate = 0.0f);
    // Calls the named method now. Returns false (and logs a warning) when there is none.
    bool CallMethod(const std::string& name);
    bool HasMethod(const std::string& name) const { return methods_.contains(name); }
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Type name used by single-instance lookups and logs; defaults to the C++ type name.
    virtual std::string TypeName() const;

    // The record of this component's class (set when it is added to an object; null before).
    const ComponentType* componentType() const { return componentType_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine calls a class's own Update, LateUpdate and OnGUI only: these defaults say, when
    // first called, that the class has none, and the engine stops calling them (so an override
    // never calls them).
    virtual void Update() { unusedPhases_ |= kUpdatePhase; }
    virtual void LateUpdate() { unusedPhases_ |= kLateUpdatePhase; }
    virtual void OnGUI() { unusedPhases_ |= kGuiPhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class GameObject;

    template <typename T>
    static std::shared_ptr<Component> CloneAs(const Component& c) {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_shared<T>(static_cast<const T&>(c));
        } else {
            return nullptr;
        }
    }

    GameObject* gameObject_ = nullptr;  // the owner; set when attached
    const ComponentType* componentType_ = nullptr;  // of the most-derived class; set when attached
    std::shared_ptr<Component> (*cloner_)(const Component&) = nullptr;
    std::unordered_map<std::string, std::function<void(Component&)>> methods_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // between OnEnable and OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    int liveIndex_ = -1;  // slot in the engine's update list
    enum : std::uint8_t { kUpdatePhase = 1, kLateUpdatePhase = 2, kGuiPhase = 4 };
    std::uint8_t unusedPhases_ = 0;  // the per-frame calls this class does not override
};

namespace detail {
template <typename T>
std::int32_t LearnCast(const ComponentType& type, std::uint32_t id, Component* c) {
    T* t = dynamic_cast<T*>(c);
    const std::int32_t offset =
        t ? static_cast<std::int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
          : ComponentType::kNotA;
    type.Learn(id, offset);
    return offset;
}
}  // namespace detail

// `c` as a T (a component class or an interface it implements), or nullptr: what dynamic_cast<T*>
// answers, from the class's table after the first asking. Destroyed components are not skipped here.
template <typename T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    const ComponentType* type = c->componentType();
    constexpr bool kStatic = requires(Component* p) { static_cast<T*>(p); };
    if constexpr (kStatic) {
        if (type == &ComponentTypeOf<T>()) return static_cast<T*>(c);
        // A final class has no subclasses: any other class is not one.
        if constexpr (std::is_final_v<T>) return type ? nullptr : dynamic_cast<T*>(c);
    }
    if (!type) return dynamic_cast<T*>(c);
    const std::uint32_t id = ComponentTypeOf<T>().id();
    std::int32_t offset = type->OffsetOf(id);
    if (offset == ComponentType::kUnknown) offset = detail::LearnCast<T>(*type, id, c);
    if (offset == ComponentType::kNotA) return nullptr;
    if constexpr (kStatic) return static_cast<T*>(c);
    else return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

template <typename T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace engine
