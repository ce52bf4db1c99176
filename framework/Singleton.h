// Single-instance bases of the game's managers: the instance is found lazily in the loaded scenes,
// or created on an object of its own when there is none.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <string>
#include <type_traits>

namespace Brelk {

namespace detail {

// The namespace-qualified name of T as the game writes it ("Brelk.UI.UIManager"): T::kTypeName when
// T declares one, else the C++ name with "::" written as ".".
template <typename T>
std::string QualifiedTypeName() {
    if constexpr (requires { T::kTypeName; }) {
        return std::string(T::kTypeName);
    } else {
        std::string name = engine::DemangledTypeName(typeid(T));
        std::string out;
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
                out.push_back('.');
                ++i;
            } else {
                out.push_back(name[i]);
            }
        }
        return out;
    }
}

// The shared lookup of both bases. The cached reference reads as none once the engine has destroyed
// the component, so the next access finds or makes a replacement.
template <typename T>
T* FindOrCreate(engine::Ref<T>& cache, const char* prefix) {
    if (T* alive = cache.Get()) return alive;
    engine::Engine& engine = engine::Engine::Get();
    T* found = engine.FindFirstActive<T>();
    if (!found) {
        engine::GameObject* go = engine.CreateObject(std::string(prefix) + QualifiedTypeName<T>());
        found = go->AddComponent<T>();
    }
    cache = engine::Ref<T>(found);
    return found;
}

}  // namespace detail

// Singleton<T>: T derives from Singleton<T> (itself a component); T::Instance() is public.
// The instance is not kept across scene loads and duplicates are not removed.
template <typename T>
class Singleton : public engine::Component {
public:
    static T* Instance() { return detail::FindOrCreate<T>(instance_, "(singleton) "); }

private:
    static inline engine::Ref<T> instance_;
};

// ProtectedSingleton<T>: the same lookup, but Instance() is reachable only from T, which offers its
// own class-level accessors.
template <typename T>
class ProtectedSingleton : public engine::Component {
protected:
    static T* Instance() { return detail::FindOrCreate<T>(instance_, "(protectedSingleton) "); }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace Brelk
