/*
 * Turns the current screen size into one scale factor and uses it to size and place the canvas.
 * scaleFactor() caches what ComputeScaleFactor() returns, and size(), CanvasToPixelMatrix() and
 * Refresh() all read it from there, so they agree for a given screen. Waking and enabling also
 * reach the engine's EventSystem, whose layout holds the enabled canvases.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Canvas::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    // Called for its effect: the system exists from here on, even if the canvas is never enabled.
    engine().GetOrAddSystem<EventSystem>();
    Refresh();
}

void Canvas::OnEnable() { engine().GetOrAddSystem<EventSystem>().layout().AddCanvas(*this); }

void Canvas::OnDisable() {
    // Only looks the system up, so disabling a canvas never creates one.
    if (auto* events = engine().FindSystem<EventSystem>()) events->layout().RemoveCanvas(*this);
}

float Canvas::scaleFactor() const {
    // Read at every layout query of every element below: computed again only when an input changed
    // (a NaN input never compares equal, so it is computed, and warned about, as before).
    const ScaleInputs in{Screen::width(), Screen::height(), referenceResolution, scaleMode, matchWidthOrHeight,
                         constantScaleFactor};
    if (in == scaleInputs_) return scale_;
    scale_ = ComputeScaleFactor();
    scaleInputs_ = in;
    return scale_;
}

float Canvas::ComputeScaleFactor() const {
    const float sw = static_cast<float>(Screen::width());
    const float sh = static_cast<float>(Screen::height());
    Vec2 ref = referenceResolution;
    // The negated comparisons also reject NaN, which a plain <= 0 test would let through.
    if (!(ref.x > 0) || !(ref.y > 0) || !std::isfinite(ref.x) || !std::isfinite(ref.y)) {
        if (!warned_) Log::Warning("canvas {}: reference resolution {}x{} is not usable; 1080x1920 is used", Name(), ref.x, ref.y);
        warned_ = true;
        ref = {1080, 1920};
    }
    const float w = sw / ref.x, h = sh / ref.y;
    float s = 1;
    switch (scaleMode) {
        case CanvasScaleMode::FitInside: s = std::min(w, h); break;
        case CanvasScaleMode::Cover: s = std::max(w, h); break;
        case CanvasScaleMode::MatchWidthOrHeight: {
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blends in log space, so doubling on one axis and halving on the other cancel out at
            // 0.5. With w = 2, h = 1 and m = 0.5, s = 2^0.5, about 1.41.
            s = std::exp2(std::log2(w) + (std::log2(h) - std::log2(w)) * m);
            break;
        }
        case CanvasScaleMode::ConstantPixelSize: s = constantScaleFactor; break;
    }
    // Keeps the result positive and finite, since size() divides by it. warned_ is shared with the
    // check above, so a canvas logs at most one of the two warnings.
    if (!(s > 0) || !std::isfinite(s)) {
        if (!warned_) Log::Warning("canvas {}: scale factor {} is not usable; 1 is used", Name(), s);
        warned_ = true;
        s = 1;
    }
    return s;
}

Vec2 Canvas::size() const {
    return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

Mat4 Canvas::CanvasToPixelMatrix() const {
    const float s = scaleFactor();
    const Vec3 centre(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f, 0);
    // Scales first, then moves: with s = 2 on a 1080 pixel wide screen, x = 100 lands at 540 + 200
    // = 740.
    return glm::scale(glm::translate(Mat4(1.0f), centre), Vec3(s, s, 1));
}

bool Canvas::isRootCanvas() const {
    const GameObject* p = gameObject().parent();
    // The search starts at the parent, or this canvas would find itself.
    return !p || !p->GetComponentInParent<Canvas>();
}

void Canvas::Refresh() const {
    if (!isRootCanvas()) return;
    const float s = scaleFactor();
    Transform& t = transform();
    const Vec3 centre(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f, 0);
    if (const GameObject* p = gameObject().parent()) {
        const Vec3 ps = p->transform().lossyScale();
        t.SetPosition(centre);
        t.SetRotation(IdentityQuat());
        // Cancels the parent's scale: s = 2 under a parent scaled 4 gives 0.5. A zero parent scale
        // cannot be divided out, so s is used as it is.
        t.SetLocalScale(Vec3(ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, 1));
    } else {
        // Each setter runs only when its value differs.
        if (t.localPosition() != centre) t.SetLocalPosition(centre);
        if (t.localRotation() != IdentityQuat()) t.SetLocalRotation(IdentityQuat());
        if (t.localScale() != Vec3(s, s, 1)) t.SetLocalScale(Vec3(s, s, 1));
    }
}

}  // namespace engine
