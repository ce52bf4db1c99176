/*
 * Keeps the list of colliders that can be hit and answers ray queries by testing the entries in
 * turn, with no spatial index. Both queries share ForEachHit, which finds the current engine's
 * world, rejects unusable rays, skips inactive colliders and completes each hit with its collider
 * and object. Raycast keeps the nearest hit, while RaycastAll collects and sorts them.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace engine {

void PhysicsWorld::Add(Collider& collider) {
    if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end())
        colliders_.push_back(&collider);
}

void PhysicsWorld::Remove(const Collider& collider) {
    std::erase(colliders_, &collider);
}

void PhysicsWorld::OnObjectDestroyed(const Object& object) {
    std::erase_if(colliders_, [&object](const Collider* c) { return static_cast<const Object*>(c) == &object; });
}

namespace {
template <typename F>
void ForEachHit(const Ray& ray, float maxDistance, F&& onHit) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    PhysicsWorld* world = engine->FindSystem<PhysicsWorld>();
    // An infinite maxDistance passes. NaN needs its own test because it would slip through the
    // comparison with 0.
    if (!world || glm::length(ray.direction) == 0 || std::isnan(maxDistance) || maxDistance < 0) return;
    for (Collider* c : world->colliders()) {
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto hit = c->Intersect(ray, maxDistance)) {
            hit->collider = c;
            hit->gameObject = &c->gameObject();
            onHit(*hit);
        }
    }
}
}  // namespace

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
    hit = RaycastHit{};
    bool found = false;
    ForEachHit(ray, maxDistance, [&](const RaycastHit& h) {
        // The strict comparison lets the collider registered first win a tie.
        if (!found || h.distance < hit.distance) hit = h;
        found = true;
    });
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
    std::vector<RaycastHit> hits;
    ForEachHit(ray, maxDistance, [&](const RaycastHit& h) { hits.push_back(h); });
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace engine
