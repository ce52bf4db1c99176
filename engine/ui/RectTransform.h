// The rectangle of an interface element, laid out relative to its parent's rectangle.
//
// Layout (all in the parent's units, which are canvas units below a canvas):
//   parent rectangle P (the parent's rect(); a parent without a RectTransform counts as an empty
//   rectangle at its origin), anchor box = P.min + anchorMin * P.size .. P.min + anchorMax * P.size,
//   size = (anchorMax - anchorMin) * P.size + sizeDelta,
//   pivot point = anchor box min + (anchor box size) * pivot + anchoredPosition.
// The pivot point is written into the object's Transform local position (x, y; z is kept), and the
// Transform's local rotation and scale turn and scale the element about its pivot. Moving the
// Transform directly (a tween of the position) is taken over as a new anchoredPosition at the next
// layout, so both ways of moving an element agree. The layout runs at every query of this
// component and when a setter changes it; the interface's own pass (UILayout) lays out at the start
// of each frame, and before a ray cast or a draw, only the elements whose inputs changed.
//
// "World" space of the interface is screen pixels (origin bottom left): corners and rectangles below
// are given in pixels, or in canvas units (pixels / canvas scale factor) where named so.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

#include <array>
#include <cstdint>

namespace engine {

class Canvas;

// RectTransform: a component; one per interface element. Owned by its GameObject.
class RectTransform final : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    // Sets sizeDelta so that size() becomes `size` under the current anchors.
    void SetSize(Vec2 size);

    // Size in the parent's units (canvas units below a canvas).
    Vec2 size() const;
    // The rectangle in the element's own units, relative to its pivot: (-pivot * size, size).
    Rect rect() const;

    // From the element's own units to screen pixels (through the canvas scale and every rotation and
    // scale of the chain). Without a canvas above, the Transform's world matrix.
    Mat4 LocalToPixelMatrix() const;
    // Corners in pixels: bottom left, top left, top right, bottom right (z is 0 for a flat chain).
    std::array<Vec3, 4> GetWorldCorners() const;
    // Bounds of the corners, in pixels and in canvas units.
    Rect PixelRect() const;
    Rect CanvasRect() const;
    // Whether a pixel lies on the (possibly turned) rectangle.
    bool ContainsPixel(Vec2 pixel) const;

    // The root canvas this element belongs to (this object's own when it is one); nullptr if none.
    Canvas* canvas() const;

    // Runs the layout of this element now (the parent's size is read as it is).
    void Sync() const;

    // The layout against a parent rectangle the caller already knows (the interface's pass, which
    // works top-down): the same as Sync() when `parentRect` is the parent's rect(). Not for a root
    // canvas, whose canvas drives it.
    void LayOutIn(const Rect& parentRect) const;
    // rect() under a parent rectangle of this size (not for a root canvas).
    Rect RectIn(Vec2 parentSize) const;
    // Changes whenever a setter changed an anchor, the pivot, the size or the anchored position.
    std::uint64_t layoutStamp() const { return stamp_; }

private:
    Rect ParentRect() const;
    bool DrivenByCanvas() const;
    // A setter's change: takes over a direct move of the Transform, applies `change`, bumps the
    // stamp and lays the element out again, with the parent's rectangle found once.
    template <typename F>
    void Change(F&& change);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{0, 0};
    mutable Vec2 driven_{0, 0};   // the local position the last layout wrote
    mutable Vec2 lastRef_{0, 0};  // the anchor reference point of the last layout
    mutable bool laidOut_ = false;
    std::uint64_t stamp_ = 0;
};

// Creates an interface object (a GameObject with a RectTransform) under `parent`.
GameObject* CreateUIObject(Engine& engine, std::string name, GameObject* parent);

}  // namespace engine
