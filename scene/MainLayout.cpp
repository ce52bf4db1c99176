/*
 * Names the shelf buttons and computes by hand where a camera view shows a world point.
 */
#include "scene/MainLayout.h"

#include <cmath>

namespace MainLayout {

std::string ShelfButtonName(bool _milk, int _index) {
    return std::string(_milk ? "shelf_milk_" : "shelf_syrup_") + std::to_string(_index);
}

engine::Vec3 ProjectAtReference(const Pose& _view, const engine::Vec3& _world) {
    const engine::Quat rotation = engine::QuatFromEuler(_view.euler);
    const engine::Vec3 local = glm::inverse(rotation) * (_world - _view.position);
    const float tanHalf = std::tan(glm::radians(kFieldOfView) * 0.5f);
    const float aspect = kReferenceResolution.x / kReferenceResolution.y;
    // A point level with the camera would divide by zero, so a tiny depth replaces it; the
    // returned z keeps the real depth, negative behind the camera.
    const float depth = local.z != 0.0f ? local.z : 1e-6f;
    const float ndcX = local.x / (depth * tanHalf * aspect);
    const float ndcY = local.y / (depth * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * kReferenceResolution.x, (ndcY + 1.0f) * 0.5f * kReferenceResolution.y, local.z};
}

}  // namespace MainLayout
