/*
 * Registers colliders with the engine's PhysicsWorld while they are enabled, and computes where a
 * world-space ray enters a box or a sphere. The box test moves the ray into local space and clips
 * it against three pairs of faces, while the sphere test solves a quadratic in world space. Both
 * need a ray direction of unit length, because the ray parameter they find is reported as the
 * distance.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <cmath>
#include <limits>

namespace engine {

void Collider::OnEnable() { engine().GetOrAddSystem<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (auto* world = engine().FindSystem<PhysicsWorld>()) world->Remove(*this);
}

std::optional<RaycastHit> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
    const Mat4 toWorld = transform().LocalToWorldMatrix();
    const glm::mat3 linear(toWorld);
    if (std::abs(glm::determinant(linear)) < 1e-12f) return std::nullopt;  // flattened to nothing
    const Mat4 toLocal = glm::inverse(toWorld);
    // An affine map keeps the ray's parameter: t along the local ray is the world distance.
    const Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1.0f));
    const Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0.0f));
    const Vec3 half = glm::abs(size) * 0.5f;
    const Vec3 lo = center - half, hi = center + half;

    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces cannot cross them, so it misses when it starts
        // outside them and is otherwise left unlimited by this axis.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = axis;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return std::nullopt;
    }
    // A negative tEnter means the ray starts inside the box or has it behind: from z = 0 along +z,
    // a box over z -1..1 gives -1.
    if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return std::nullopt;

    Vec3 localNormal(0);
    localNormal[enterAxis] = d[enterAxis] > 0 ? -1.0f : 1.0f;
    RaycastHit hit;
    hit.distance = tEnter;
    hit.point = ray.GetPoint(tEnter);
    // The inverse transpose keeps the normal perpendicular to the face under non-uniform scale.
    hit.normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * localNormal);
    return hit;
}

std::optional<RaycastHit> SphereCollider::Intersect(const Ray& ray, float maxDistance) const {
    const Vec3 c = transform().TransformPoint(center);
    const Vec3 s = glm::abs(transform().lossyScale());
    const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
    if (r <= 0) return std::nullopt;
    const Vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return std::nullopt;  // starts inside
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    // A unit direction makes the quadratic's leading factor 1, and the smaller root is the entry
    // point.
    const float t = -b - std::sqrt(disc);
    if (t < 0 || t > maxDistance) return std::nullopt;
    RaycastHit hit;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = glm::normalize(hit.point - c);
    return hit;
}

}  // namespace engine
