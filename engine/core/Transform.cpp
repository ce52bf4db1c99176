/*
 * Computes world pose from local pose by recursing up the owner's parent chain on every call.
 * Nothing is cached, so an ancestor's change shows in the next read. World setters convert into
 * the parent's space and store only local fields, which stay the single source of truth.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// Builds T * R * S, so a point is scaled first, then rotated, then moved. With position (5,0,0),
// scale 2 and no rotation, (1,0,0) maps to (7,0,0).
Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    return m;
}

Mat4 Transform::LocalToWorldMatrix() const {
    const GameObject* p = owner_->parent();
    return p ? p->transform().LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

// The inverse exists only while no scale in the chain is zero.
Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::position() const {
    const GameObject* p = owner_->parent();
    if (!p) return localPosition_;
    return Vec3(p->transform().LocalToWorldMatrix() * Vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const Vec3& world) {
    const GameObject* p = owner_->parent();
    localPosition_ = p ? Vec3(p->transform().WorldToLocalMatrix() * Vec4(world, 1.0f)) : world;
}

Quat Transform::rotation() const {
    const GameObject* p = owner_->parent();
    return p ? glm::normalize(p->transform().rotation() * localRotation_) : localRotation_;
}

// World rotation is parent * local, hence the parent's inverse on the left; swapping the factors
// gives a different rotation.
void Transform::SetRotation(const Quat& world) {
    const GameObject* p = owner_->parent();
    localRotation_ = glm::normalize(p ? glm::inverse(p->transform().rotation()) * world : world);
}

Vec3 Transform::lossyScale() const {
    const GameObject* p = owner_->parent();
    return p ? p->transform().lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& pt) const { return Vec3(LocalToWorldMatrix() * Vec4(pt, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& pt) const { return Vec3(WorldToLocalMatrix() * Vec4(pt, 1.0f)); }
// Applies rotation only, so scale and position leave the vector's length unchanged.
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return owner_->childCount(); }

Transform* Transform::GetChild(int index) const {
    GameObject* c = owner_->GetChild(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* c = owner_->FindChild(path);
    return c ? &c->transform() : nullptr;
}

}  // namespace engine
