// Ray queries against the colliders of the scene.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ray.h"

#include <limits>
#include <vector>

namespace engine {

// PhysicsWorld: the registry of the colliders that can be hit (enabled, on active objects), kept by
// the colliders themselves. An engine system, owned by the engine; it borrows the colliders, which
// leave it when disabled or destroyed.
class PhysicsWorld : public EngineSystem {
public:
    void Add(Collider& collider);
    void Remove(const Collider& collider);
    const std::vector<Collider*>& colliders() const { return colliders_; }

    void OnObjectDestroyed(const Object& object) override;

private:
    std::vector<Collider*> colliders_;
};

// Physics: queries of the current engine's PhysicsWorld.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest collider the ray enters within maxDistance. Returns false (hit reset) when none
    // does, or when there is no engine.
    static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    static bool Raycast(const Ray& ray, RaycastHit& hit) { return Raycast(ray, kInfinity, hit); }
    // Every collider the ray enters within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity);
};

}  // namespace engine
