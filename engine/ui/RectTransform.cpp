/*
 * Places interface elements from their anchors, pivot and size, and answers where they lie on
 * screen. LayOutIn is the core step: it turns the parent's rectangle into an anchor reference
 * point and writes the pivot position into the Transform, first taking over a direct move. Sizes
 * are found by walking up the parents, while LocalToPixelMatrix lays out the chain below the root
 * canvas from the top down; the corner, bounds and hit queries build on it. A root canvas takes
 * its size from the Canvas instead.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool RectTransform::DrivenByCanvas() const {
    const Canvas* c = gameObject().GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

Rect RectTransform::ParentRect() const {
    const GameObject* p = gameObject().parent();
    if (!p) return {};
    const RectTransform* prt = p->GetComponent<RectTransform>();
    return prt ? prt->rect() : Rect{};
}

Vec2 RectTransform::size() const {
    if (const Canvas* c = gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) {
        c->Refresh();  // the canvas Transform follows the screen whenever its size is read
        return c->size();
    }
    // The anchors take a share of the parent and sizeDelta adds to it: a parent 200 wide with
    // anchors 0.25 and 0.75 and a sizeDelta of 20 gives 200 * 0.5 + 20 = 120.
    return ParentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
    const Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::Sync() const {
    if (DrivenByCanvas()) {
        gameObject().GetComponent<Canvas>()->Refresh();
        return;
    }
    LayOutIn(ParentRect());
}

void RectTransform::LayOutIn(const Rect& pr) const {
    // A parent 200 wide with a centred pivot starts at -100; both anchors at 0 put the reference
    // there, and an anchoredPosition of 10 then puts this pivot at -90.
    const Vec2 ref = pr.min() + pr.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    Transform& t = transform();
    const Vec3 lp = t.localPosition();
    if (!laidOut_) {
        anchoredPosition_ = Vec2(lp) - ref;  // where the object already is
        laidOut_ = true;
    } else if (lp.x != driven_.x || lp.y != driven_.y) {
        // The move was made against the old reference. Subtracting the new one would count a
        // parent resize since then as part of the move.
        anchoredPosition_ = Vec2(lp) - lastRef_;  // moved through the Transform since the last layout
    }
    const Vec3 next(ref + anchoredPosition_, lp.z);
    if (next != lp) t.SetLocalPosition(next);
    driven_ = Vec2(next);
    lastRef_ = ref;
}

Rect RectTransform::RectIn(Vec2 parentSize) const {
    const Vec2 s = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

template <typename F>
void RectTransform::Change(F&& change) {
    if (DrivenByCanvas()) {
        Sync();
        change();
        ++stamp_;
        Sync();
        return;
    }
    // Laying this element out moves nothing above it, so the parent's rectangle holds for both layouts.
    const Rect parent = ParentRect();
    // Takes over a pending direct move first. Otherwise the second layout would see the Transform
    // differ from driven_ and overwrite an anchoredPosition that change() has just set.
    LayOutIn(parent);
    change();
    ++stamp_;
    LayOutIn(parent);
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Change([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
    Change([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Change([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vec2 v) {
    Change([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vec2 v) {
    Change([&] { sizeDelta_ = v; });
}
// The inverse of size(): 150 wanted in a parent 200 wide with anchors 0 and 1 stores a sizeDelta
// of -50.
void RectTransform::SetSize(Vec2 s) { SetSizeDelta(s - ParentRect().size() * (anchorMax_ - anchorMin_)); }
void RectTransform::SetAnchoredPosition(Vec2 v) {
    Change([&] { anchoredPosition_ = v; });
}

Canvas* RectTransform::canvas() const {
    Canvas* root = nullptr;
    // Climbs to the very top, so with nested canvases the outermost one wins.
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

namespace {

struct Placed {
    Mat4 matrix;  // own units to pixels
    Rect rect;    // rect() in own units (empty without a RectTransform)
};

// Lays out `go` and every object above it up to `stop` (exclusive; `top` is its placement), from the
// top down, each with its parent's rectangle at hand: one pass up the chain, nothing allocated.
Placed PlaceChain(const GameObject& go, const GameObject* stop, const Placed& top) {
    const GameObject* p = go.parent();
    const Placed above = (p && p != stop) ? PlaceChain(*p, stop, top) : top;
    Placed out{Mat4(1.0f), Rect{}};
    if (const auto* rt = go.GetComponent<RectTransform>()) {
        // Must come before LocalMatrix() is read, as it may write the local position.
        rt->LayOutIn(above.rect);
        out.rect = rt->RectIn(above.rect.size());
    }
    out.matrix = above.matrix * go.transform().LocalMatrix();
    return out;
}

}  // namespace

Mat4 RectTransform::LocalToPixelMatrix() const {
    const Canvas* root = canvas();
    const GameObject* stop = root ? &root->gameObject() : nullptr;
    Placed top{Mat4(1.0f), Rect{}};
    if (root) {
        root->Refresh();
        top.matrix = root->CanvasToPixelMatrix();
        if (const auto* rt = stop->GetComponent<RectTransform>()) top.rect = rt->rect();
    }
    // The canvas matrix already places the root itself. PlaceChain compares only parents with
    // stop, so it would climb past the root.
    if (&gameObject() == stop) return top.matrix;
    return PlaceChain(gameObject(), stop, top).matrix;
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    const Mat4 m = LocalToPixelMatrix();
    const Rect r = rect();
    const Vec2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    std::array<Vec3, 4> out;
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = Vec3(m * Vec4(local[i], 0, 1));
    return out;
}

// The bounds of a turned element are larger than the element: a 100 pixel square at 45 degrees
// gives about 141 by 141.
Rect RectTransform::PixelRect() const {
    const auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::CanvasRect() const {
    const Rect p = PixelRect();
    const Canvas* root = canvas();
    const float s = root ? root->scaleFactor() : 1.0f;
    return {p.x / s, p.y / s, p.width / s, p.height / s};
}

bool RectTransform::ContainsPixel(Vec2 pixel) const {
    const Mat4 m = LocalToPixelMatrix();
    // Flat elements only: the 2D part of the matrix must be invertible.
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // An element scaled to zero along an axis has no inverse and contains no pixel.
    if (std::abs(det) < 1e-12f) return false;
    const Vec4 local = glm::inverse(m) * Vec4(pixel, 0, 1);
    return rect().Contains(Vec2(local));
}

GameObject* CreateUIObject(Engine& engine, std::string name, GameObject* parent) {
    GameObject* go = engine.CreateObject(std::move(name), parent);
    go->AddComponent<RectTransform>();
    return go;
}

}  // namespace engine
