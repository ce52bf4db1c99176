/*
 * Implements a component's enabling, routines, delayed calls and calls by name. The component
 * itself holds the enabled flag and the table of named methods, while routines and timed invokes
 * are kept by the engine, which is reached through gameObject_. Calls that need the engine
 * therefore require the component to be attached to an object.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

// gameObject_ and enabledCalled_ are left out: a copy must not inherit the original's owner or its
// record of having been enabled.
Component::Component(const Component& other)
    : Object(other),
      componentType_(other.componentType_),
      cloner_(other.cloner_),
      methods_(other.methods_),
      enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || IsDestroyed()) return;
    enabled_ = enabled;
    // The flag is already stored, but no callback runs from here while the component has no object
    // or the engine's building_ is set.
    if (!gameObject_ || engine().building_) return;
    if (enabled) {
        if (gameObject_->activeInHierarchy()) engine().ActivateComponent(*this);
    } else if (enabledCalled_) {
        // Cleared before the call, so disabling again from inside OnDisable cannot run it a second
        // time.
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineId Component::StartRoutine(Routine routine) { return engine().StartRoutineFor(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { engine().StopRoutine(id); }
void Component::StopAllRoutines() { engine().StopRoutinesOf(*this); }

void Component::Invoke(const std::string& name, float seconds, float repeatRate) {
    if (IsDestroyed()) return;
    // Checked when scheduling, so a misspelt name is reported at the call and not after the delay.
    if (!methods_.contains(name)) {
        Log::Warning("Invoke: {} has no method named \"{}\"", TypeName(), name);
        return;
    }
    engine().AddInvoke(*this, name, seconds, repeatRate);
}
bool Component::CallMethod(const std::string& name) {
    auto it = methods_.find(name);
    if (it == methods_.end() || IsDestroyed()) {
        if (!IsDestroyed()) Log::Warning("{} has no method named \"{}\"", TypeName(), name);
        return false;
    }
    // Calls a copy, so the callable stays alive even if the method changes methods_ while it runs.
    auto fn = it->second;
    fn(*this);
    return true;
}

void Component::CancelInvoke(const std::string& name) { engine().CancelInvokes(*this, &name); }
// A null name stands for every pending invoke of this component.
void Component::CancelInvoke() { engine().CancelInvokes(*this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return engine().IsInvoking(*this, name); }

std::string Component::TypeName() const { return DemangledTypeName(typeid(*this)); }

std::string DemangledTypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace engine
