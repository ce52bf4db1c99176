// Fitting one camera view to the screen's shape: on a screen taller than the interface's reference
// frame, the view rises (and, when rising is not enough, steps back) so that what stands at the top of
// its picture shows below the interface's top row instead of behind it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace framing {

// What a framing needs to know of the screen, in the interface's canvas units.
struct Screen {
    float canvasHeight = 1920;     // the whole canvas
    float referenceHeight = 1920;  // the frame the view is composed for (centred on a taller canvas)
    float safeTop = 0;             // kept free at the top edge (a notch, a status bar)
    float safeBottom = 0;          // kept free at the bottom edge (a home bar)
    float tanHalfFieldOfView = 0;  // of the camera on this screen (already widened for its shape)
};

// What the view must keep where: `top` (a world point, the highest thing of the picture that
// matters) shows at least `topClear` canvas units below the safe area's top edge, and `bottom` (the
// lowest) no lower above the safe area's bottom edge than the reference frame shows it above its own.
// The view only rises as far as the screen is taller than the reference frame.
struct Goal {
    engine::Vec3 top{0, 0, 0};
    float topClear = 0;
    engine::Vec3 bottom{0, 0, 0};
};

// The canvas height at which world point `_point` shows through a camera at `_position` turned by
// `_rotation` on `_screen`.
float CanvasY(const Screen& _screen, const engine::Vec3& _position, const engine::Quat& _rotation,
              const engine::Vec3& _point);

// The position of the view framed for `_screen` (its turn `_rotation` stays): `_position` itself on a
// screen no taller than the reference frame, or when `_goal.top` already shows low enough.
engine::Vec3 FramedPosition(const Screen& _screen, const engine::Vec3& _position, const engine::Quat& _rotation,
                            const Goal& _goal);

}  // namespace framing

// ViewFraming: on a camera view's object (one a CameraController moves the camera to). Keeps the
// object at the pose framed for the current screen: `basePosition` with its own turn on a screen of
// the reference shape, raised or stepped back on a taller one (framing::FramedPosition). Reframes
// whenever the screen's size or safe area changes; a camera standing at the view then (not moving)
// goes along. Ownership: the camera and the canvas are the scene's, referenced.
class ViewFraming : public engine::Component {
public:
    // --- scene fields ---
    engine::Ref<engine::Camera> camera;  // whose field of view frames the picture
    engine::Ref<engine::Canvas> canvas;  // the interface whose units the goal is given in
    engine::Vec3 basePosition{0, 0, 0};
    framing::Goal goal;

    // Puts the view where the current screen wants it (also done before the first frame).
    void Frame();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    int width_ = 0, height_ = 0;
    engine::SafeArea safe_{};
};
