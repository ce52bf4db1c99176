/*
 * Keeps an engine-wide list of enabled cameras and converts between world space, viewport and
 * pixels for each one. Enabling a camera puts it in the list, disabling or destroying it takes it
 * out, and the main camera is picked from that list after filtering. The matrices, rays and point
 * conversions share one stretch factor for narrow screens, so what is drawn and what a pixel maps
 * to stay in step; a change to the framing must reach all of them.
 */
#include "engine/render/Camera.h"

#include "engine/platform/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void CameraRegistry::Add(Camera& camera) {
    // A camera already listed keeps its place, so the enabling order holds and none appears twice.
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void CameraRegistry::Remove(const Camera& camera) { std::erase(cameras_, &camera); }

void CameraRegistry::OnObjectDestroyed(const Object& object) {
    // Only addresses are compared, as Object pointers; nothing is read from the object being
    // destroyed.
    std::erase_if(cameras_, [&object](const Camera* c) { return static_cast<const Object*>(c) == &object; });
}

void Camera::OnEnable() { engine().GetOrAddSystem<CameraRegistry>().Add(*this); }

void Camera::OnDisable() {
    // Looks the registry up without creating it, since a missing one has nothing to remove.
    if (auto* registry = engine().FindSystem<CameraRegistry>()) registry->Remove(*this);
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Engine* e = Engine::Current();
    const CameraRegistry* registry = e ? e->FindSystem<CameraRegistry>() : nullptr;
    if (!registry) return out;
    for (Camera* c : registry->cameras())
        if (!c->IsDestroyed() && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : allCameras()) {
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

namespace {

// How much taller than fieldOfView (or orthographicSize) the view is on the current screen: 1 unless
// the screen is narrower than minAspect.
float NarrowScreenStretch(float minAspect, float aspect) {
    // The negated comparisons also catch NaN, which would slip through a plain <= 0 test.
    if (!(minAspect > 0) || !std::isfinite(minAspect) || !(aspect > 0) || aspect >= minAspect) return 1.0f;
    // With minAspect 0.5 on a screen of aspect 0.4 this gives 1.25.
    return minAspect / aspect;
}

}  // namespace

float Camera::effectiveFieldOfView() const {
    const float stretch = NarrowScreenStretch(minAspect, aspect());
    if (stretch == 1.0f) return fieldOfView;
    // The visible height grows with the tangent of the half angle, not with the angle: 60 degrees
    // stretched by 1.25 becomes about 71.6, not 75.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f) * stretch;
    return std::min(179.0f, glm::degrees(2.0f * std::atan(tanHalf)));
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The mirror is applied after the inverse pose, so a point 5 units in front ends at z = -5.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        // Size 5 stretched by 1.25 gives h = 6.25, and at aspect 0.4 w = 2.5, the same half width
        // as at aspect 0.5.
        const float h = orthographicSize * NarrowScreenStretch(minAspect, aspect()), w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(effectiveFieldOfView()), aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::LocalAt(const Vec2& ndc, float z) const {
    if (orthographic) {
        const float h = orthographicSize * NarrowScreenStretch(minAspect, aspect());
        return {ndc.x * h * aspect(), ndc.y * h, z};
    }
    const float tanHalf = std::tan(glm::radians(effectiveFieldOfView()) * 0.5f);
    return {ndc.x * tanHalf * aspect() * z, ndc.y * tanHalf * z, z};
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec2 ndc = viewport * 2.0f - Vec2(1.0f);
    const Vec3 nearLocal = LocalAt(ndc, nearClipPlane);
    // In perspective the eye is the local origin, so the near-plane point is itself the direction;
    // orthographic rays all run parallel to forward.
    const Vec3 dirLocal = orthographic ? Vec3(0, 0, 1) : nearLocal;
    return Ray(t.position() + rot * nearLocal, rot * dirLocal);
}

Ray Camera::ScreenPointToRay(const Vec2& pixel) const {
    return ViewportPointToRay({pixel.x / static_cast<float>(pixelWidth()), pixel.y / static_cast<float>(pixelHeight())});
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Transform& t = transform();
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    Vec2 ndc;
    if (orthographic) {
        const float h = orthographicSize * NarrowScreenStretch(minAspect, aspect());
        ndc = {local.x / (h * aspect()), local.y / h};
    } else {
        const float tanHalf = std::tan(glm::radians(effectiveFieldOfView()) * 0.5f);
        // Avoids dividing by zero in the camera's own plane; the depth returned below is still the
        // unclamped local.z.
        const float z = std::abs(local.z) > 1e-20f ? local.z : 1e-20f;
        ndc = {local.x / (tanHalf * aspect() * z), local.y / (tanHalf * z)};
    }
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Transform& t = transform();
    const Vec2 ndc(screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f,
                   screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f);
    return t.position() + t.rotation() * LocalAt(ndc, screen.z);
}

}  // namespace engine
