// Colliders: shapes on scene objects that ray queries can hit.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Ray.h"

#include <optional>

namespace engine {

// Collider: the base of every shape. Enabled colliders on active objects are registered with the
// engine's PhysicsWorld (from OnEnable, removed in OnDisable); only those are hit. Shapes are given
// in the object's local space and follow its world transform (position, rotation and scale of the
// whole parent chain). A ray that starts inside a shape does not hit it. Owned by its object.
class Collider : public Component {
public:
    // Where a world-space ray first enters this shape within maxDistance; nothing when it misses.
    // Fills hit.point, hit.normal and hit.distance only.
    virtual std::optional<RaycastHit> Intersect(const Ray& ray, float maxDistance) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// BoxCollider: a box of `size` about `center`, both in the object's local space.
class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    std::optional<RaycastHit> Intersect(const Ray& ray, float maxDistance) const override;
    std::string TypeName() const override { return "BoxCollider"; }
};

// SphereCollider: a sphere of `radius` about `center` (local space). Under non-uniform scale it stays
// a sphere, scaled by the largest of the world scale's components.
class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

    std::optional<RaycastHit> Intersect(const Ray& ray, float maxDistance) const override;
    std::string TypeName() const override { return "SphereCollider"; }
};

}  // namespace engine
