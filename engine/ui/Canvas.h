// The root of an interface: maps canvas units to screen pixels.
//
// Scaling. The canvas is laid out for a reference resolution (1080 x 1920, portrait) and scaled to the
// current screen (engine::Screen) by a scale factor s:
//   FitInside (default)   s = min(screenW / refW, screenH / refH): the whole reference fits on screen;
//   Cover                 s = max(screenW / refW, screenH / refH): the reference covers the screen;
//   MatchWidthOrHeight    s = 2^lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight):
//                         0 follows the width, 1 the height, between blends them;
//   ConstantPixelSize     s = constantScaleFactor.
// The canvas rectangle is then (screenW / s) x (screenH / s) canvas units, so it always spans the
// whole screen; a pixel p is the canvas point p / s (both with the origin at the bottom left).
// A root canvas (one with no canvas above it) drives its own RectTransform (that size, pivot at the
// centre, no anchors) and Transform (placed at the screen centre with scale s), so the world
// positions of its elements are pixels. A canvas below another canvas is an ordinary element.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class CanvasScaleMode { FitInside, Cover, MatchWidthOrHeight, ConstantPixelSize };

// Canvas: a component on the root object of an interface; adds a RectTransform if the object has
// none. Owned by its GameObject. Root canvases draw in sortingOrder (lower first), ties in scene order.
class Canvas final : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    CanvasScaleMode scaleMode = CanvasScaleMode::FitInside;
    float matchWidthOrHeight = 0;    // MatchWidthOrHeight only: 0 width .. 1 height
    float constantScaleFactor = 1;   // ConstantPixelSize only
    int sortingOrder = 0;

    // Pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    // The canvas rectangle's size in canvas units.
    Vec2 size() const;
    Vec2 CanvasToPixel(Vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }
    Vec2 PixelToCanvas(Vec2 pixel) const { return pixel / scaleFactor(); }
    // From the canvas object's own units (origin at the canvas centre) to pixels.
    Mat4 CanvasToPixelMatrix() const;

    bool isRootCanvas() const;
    // Applies the current screen size to the canvas object's RectTransform and Transform.
    void Refresh() const;

protected:
    void Awake() override;
    void OnEnable() override;   // joins the event system's layout as a possible root canvas
    void OnDisable() override;

private:
    float ComputeScaleFactor() const;

    mutable bool warned_ = false;
    // What the last scale factor was computed from, and the result.
    struct ScaleInputs {
        int screenW = -1, screenH = -1;
        Vec2 reference{0, 0};
        CanvasScaleMode mode = CanvasScaleMode::FitInside;
        float match = 0, constant = 0;
        bool operator==(const ScaleInputs&) const = default;
    };
    mutable ScaleInputs scaleInputs_;
    mutable float scale_ = 1;
};

}  // namespace engine
