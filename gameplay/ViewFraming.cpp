#include "gameplay/ViewFraming.h"

#include "framework/notch/NotchClient.h"

#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace framing {
namespace {

// Bisection steps: a centimetre of a room tens of metres across long before the last.
constexpr int kSteps = 48;
constexpr float kMaxRise = 20.0f;  // world units the view may rise
constexpr float kMaxBack = 20.0f;  // and step back

// The height above `_from` at which the camera shows `_goal.top` at canvas height `_y` (the top point
// sinks on the picture as the camera rises).
engine::Vec3 RiseTo(const Screen& _screen, engine::Vec3 _from, const engine::Quat& _rotation, const engine::Vec3& _top,
                    float _y) {
    float low = 0.0f, high = kMaxRise;
    for (int i = 0; i < kSteps; ++i) {
        const float mid = 0.5f * (low + high);
        if (CanvasY(_screen, _from + engine::Vec3(0, mid, 0), _rotation, _top) > _y)
            low = mid;
        else
            high = mid;
    }
    return _from + engine::Vec3(0, high, 0);
}

}  // namespace

float CanvasY(const Screen& _screen, const engine::Vec3& _position, const engine::Quat& _rotation,
              const engine::Vec3& _point) {
    const engine::Vec3 local = glm::inverse(_rotation) * (_point - _position);
    const float depth = std::max(local.z, 1e-4f);
    const float ndc = local.y / (depth * _screen.tanHalfFieldOfView);
    return (ndc + 1.0f) * 0.5f * _screen.canvasHeight;
}

engine::Vec3 FramedPosition(const Screen& _screen, const engine::Vec3& _position, const engine::Quat& _rotation,
                            const Goal& _goal) {
    const float extra = _screen.canvasHeight - _screen.referenceHeight;
    if (!(extra > 0.5f) || !(_screen.tanHalfFieldOfView > 0) || !std::isfinite(_screen.tanHalfFieldOfView))
        return _position;
    const engine::Quat& rotation = _rotation;
    // The top point goes below the top row, but sinks no further than the screen has grown.
    const float topNow = CanvasY(_screen, _position, rotation, _goal.top);
    const float topWanted = std::max(_screen.canvasHeight - _screen.safeTop - _goal.topClear, topNow - extra);
    if (topNow <= topWanted) return _position;
    const engine::Vec3 risen = RiseTo(_screen, _position, rotation, _goal.top, topWanted);
    // The bottom point stays as high above the safe area's bottom edge as the reference frame shows it
    // above its own (never higher than the view shows it unframed): else the view steps back too.
    const float bottomNow = CanvasY(_screen, _position, rotation, _goal.bottom);
    const float bottomWanted = std::min(bottomNow, _screen.safeBottom + bottomNow - extra * 0.5f);
    if (CanvasY(_screen, risen, rotation, _goal.bottom) >= bottomWanted) return risen;
    float near = 0.0f, far = kMaxBack;
    for (int i = 0; i < kSteps; ++i) {
        const float mid = 0.5f * (near + far);
        const engine::Vec3 back = RiseTo(_screen, _position - engine::Vec3(0, 0, mid), rotation, _goal.top, topWanted);
        if (CanvasY(_screen, back, rotation, _goal.bottom) < bottomWanted)
            near = mid;
        else
            far = mid;
    }
    return RiseTo(_screen, _position - engine::Vec3(0, 0, far), rotation, _goal.top, topWanted);
}

}  // namespace framing

void ViewFraming::Awake() {
    Frame();
}

void ViewFraming::LateUpdate() {
    const engine::SafeArea safe = engine::Screen::safeArea();
    if (engine::Screen::width() == width_ && engine::Screen::height() == height_ && safe.x == safe_.x &&
        safe.y == safe_.y && safe.width == safe_.width && safe.height == safe_.height)
        return;
    const engine::Vec3 before = transform().position();
    Frame();
    engine::Camera* cam = camera.Get();
    if (!cam) return;
    engine::Transform& camTransform = cam->transform();
    // A camera resting at the view moves with it; one on its way somewhere keeps its own course.
    if (glm::length(camTransform.position() - before) < 1e-4f) camTransform.SetPosition(transform().position());
}

void ViewFraming::Frame() {
    width_ = engine::Screen::width();
    height_ = engine::Screen::height();
    safe_ = engine::Screen::safeArea();
    engine::Camera* cam = camera.Get();
    engine::Canvas* ui = canvas.Get();
    if (!cam || !ui || width_ <= 0 || height_ <= 0) {
        transform().SetPosition(basePosition);
        return;
    }
    const Brelk::Notch::SafeAnchors anchors =
        Brelk::Notch::SafeAreaAnchors(safe_, width_, height_, engine::Device::operatingSystem());
    framing::Screen screen;
    screen.canvasHeight = ui->size().y;
    screen.referenceHeight = ui->referenceResolution.y;
    screen.safeTop = (1.0f - anchors.max.y) * screen.canvasHeight;
    screen.safeBottom = anchors.min.y * screen.canvasHeight;
    screen.tanHalfFieldOfView = std::tan(glm::radians(cam->effectiveFieldOfView()) * 0.5f);
    transform().SetPosition(framing::FramedPosition(screen, basePosition, transform().rotation(), goal));
}
