// Axis-aligned bounding box, as used by meshes.
#pragma once

#include "engine/core/Math.h"

namespace engine {

// Bounds: the box [min, max] along each axis. A plain value. An empty box (no point added yet)
// has min > max; Encapsulate makes it hold a point.
struct Bounds {
    Vec3 min{1, 1, 1};
    Vec3 max{-1, -1, -1};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 center() const { return empty() ? Vec3(0) : (min + max) * 0.5f; }
    Vec3 size() const { return empty() ? Vec3(0) : max - min; }
    Vec3 extents() const { return size() * 0.5f; }

    void Encapsulate(const Vec3& p) {
        if (empty()) {
            min = max = p;
            return;
        }
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool Contains(const Vec3& p) const {
        return !empty() && p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
};

}  // namespace engine
