#include "engine/ui/UIDrawList.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

void Visit(const GameObject& go, const Mat4& parentMatrix, GroupState above, const Canvas& canvas,
           std::vector<UIDrawItem>& out, bool isRoot) {
    if (!go.activeInHierarchy() || go.IsDestroyed()) return;
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (rt) rt->Sync();
    const Mat4 m = isRoot ? parentMatrix : parentMatrix * go.transform().LocalMatrix();
    const GroupState state = CanvasGroup::Apply(go, above);
    const Rect local = rt ? rt->rect() : Rect{};

    for (int ci = 0; ci < go.componentCount(); ++ci) {
        Component* c = go.GetComponentAt(ci);
        auto* g = c->IsDestroyed() ? nullptr : dynamic_cast<Graphic*>(c);
        if (!g || !g->enabled()) continue;
        UIDrawItem item;
        item.object = const_cast<GameObject*>(&go);
        item.graphic = g;
        item.image = dynamic_cast<Image*>(g);
        item.text = dynamic_cast<Text*>(g);
        item.canvas = &canvas;
        item.localRect = local;
        item.localToPixel = m;
        const Vec2 pts[4] = {{local.xMin(), local.yMin()}, {local.xMin(), local.yMax()},
                             {local.xMax(), local.yMax()}, {local.xMax(), local.yMin()}};
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int i = 0; i < 4; ++i) {
            const Vec2 p(m * Vec4(pts[i], 0, 1));
            item.corners[static_cast<size_t>(i)] = p;
            x0 = i ? std::min(x0, p.x) : p.x;
            x1 = i ? std::max(x1, p.x) : p.x;
            y0 = i ? std::min(y0, p.y) : p.y;
            y1 = i ? std::max(y1, p.y) : p.y;
        }
        item.pixelRect = {x0, y0, x1 - x0, y1 - y0};
        item.rotation = glm::degrees(std::atan2(m[0][1], m[0][0]));
        item.scaleFactor = std::hypot(m[0][0], m[0][1]);
        item.group = state;
        item.effectiveAlpha = std::clamp(g->color.a, 0.0f, 1.0f) * state.alpha;
        item.color = g->color;
        item.color.a = item.effectiveAlpha;
        out.push_back(item);
    }
    for (int i = 0; i < go.childCount(); ++i) Visit(*go.GetChild(i), m, state, canvas, out, false);
}

}  // namespace

bool UIDrawItem::ContainsPixel(Vec2 pixel) const {
    const float det = localToPixel[0][0] * localToPixel[1][1] - localToPixel[1][0] * localToPixel[0][1];
    if (std::abs(det) < 1e-12f) return false;
    const Vec4 local = glm::inverse(localToPixel) * Vec4(pixel, 0, 1);
    return localRect.Contains(Vec2(local));
}

void AppendDrawItems(const Canvas& canvas, std::vector<UIDrawItem>& out) {
    if (!canvas.isActiveAndEnabled()) return;
    const GameObject& root = canvas.gameObject();
    GroupState above;
    if (const GameObject* p = root.parent()) above = CanvasGroup::Effective(*p);
    if (canvas.isRootCanvas()) {
        canvas.Refresh();
        Visit(root, canvas.CanvasToPixelMatrix(), above, canvas, out, true);
    } else {
        Mat4 parentMatrix(1.0f);
        if (const GameObject* p = root.parent())
            if (const auto* prt = p->GetComponent<RectTransform>()) parentMatrix = prt->LocalToPixelMatrix();
        Visit(root, parentMatrix, above, canvas, out, false);
    }
}

void BuildDrawList(const Engine& engine, std::vector<UIDrawItem>& out, std::vector<Canvas*>& roots) {
    out.clear();
    roots.clear();
    engine.ForEachActive<Canvas>([&roots](Canvas& c) {
        if (c.enabled() && c.isRootCanvas()) roots.push_back(&c);
    });
    // Insertion sort: stable, in place (std::stable_sort may allocate), and there are few canvases.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j]->sortingOrder < roots[j - 1]->sortingOrder; --j) std::swap(roots[j], roots[j - 1]);
    for (const Canvas* c : roots) AppendDrawItems(*c, out);
}

std::vector<UIDrawItem> BuildDrawList(const Engine& engine) {
    std::vector<UIDrawItem> out;
    std::vector<Canvas*> roots;
    BuildDrawList(engine, out, roots);
    return out;
}

}  // namespace engine
