// Rays in world space, and what a ray query hits.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;

// Ray: an origin and a unit direction. A plain value. A zero direction stays zero (and hits nothing).
struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};

    Ray() = default;
    Ray(const Vec3& o, const Vec3& d) : origin(o), direction(Normalised(d)) {}

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }

private:
    static Vec3 Normalised(const Vec3& d) {
        float len = glm::length(d);
        return len > 0 ? d / len : Vec3(0);
    }
};

// RaycastHit: the nearest thing a ray query met. collider and gameObject are borrowed for the
// current frame (hold a Ref<> to keep them across frames); both are nullptr when nothing was hit.
struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};     // unit, world space, on the side the ray came from
    float distance = 0;       // from the ray's origin to point
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
};

}  // namespace engine
