/*
 * Hands out the draw list that the event system's layout keeps, bringing it up to date first; both
 * BuildDrawList forms copy that list.
 */
#include "engine/ui/UIDrawList.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UILayout.h"

#include <cmath>

namespace engine {

bool UIDrawItem::ContainsPixel(Vec2 pixel) const {
    const float det = localToPixel[0][0] * localToPixel[1][1] - localToPixel[1][0] * localToPixel[0][1];
    if (std::abs(det) < 1e-12f) return false;
    // Taking the pixel back into own units lets a turned element be tested against its plain
    // rectangle.
    const Vec4 local = glm::inverse(localToPixel) * Vec4(pixel, 0, 1);
    return localRect.Contains(Vec2(local));
}

const std::vector<UIDrawItem>& CurrentDrawList(const Engine& engine, std::uint64_t* version) {
    // Static, so the returned reference stays valid when there is no event system.
    static const std::vector<UIDrawItem> kNone;
    EventSystem* events = engine.FindSystem<EventSystem>();
    if (!events) {
        if (version) *version = 0;
        return kNone;
    }
    UILayout& layout = events->layout();
    layout.Update(engine);
    if (version) *version = layout.version();
    return layout.items();
}

void BuildDrawList(const Engine& engine, std::vector<UIDrawItem>& out, std::vector<Canvas*>& roots) {
    roots.clear();
    const std::vector<UIDrawItem>& items = CurrentDrawList(engine);
    out.assign(items.begin(), items.end());
}

std::vector<UIDrawItem> BuildDrawList(const Engine& engine) { return CurrentDrawList(engine); }

}  // namespace engine
