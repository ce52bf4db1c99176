#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

bool HandlesPointers(const Component* c) {
    return ComponentCast<IPointerDownHandler>(c) || ComponentCast<IPointerUpHandler>(c) ||
           ComponentCast<IPointerClickHandler>(c);
}

// The element itself or its nearest ancestor with a pointer handler component.
GameObject* HandlerObject(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent())
        for (int i = 0; i < o->componentCount(); ++i) {
            const Component* c = o->GetComponentAt(i);
            // The enabled flag is not tested: an object whose handlers are disabled still becomes
            // the target, hiding handlers further up, and Send() then skips those components.
            if (c && !c->IsDestroyed() && HandlesPointers(c)) return o;
        }
    return nullptr;
}

// Calls fn on every enabled component of `target` implementing handler interface H. The list is taken
// first, and each component is checked alive before its call, since handlers may destroy things. The
// list lives on the stack (an object has few handlers), so a tap allocates nothing.
template <typename H, typename F>
void Send(GameObject& target, F&& fn) {
    constexpr int kInline = 8;
    std::array<Ref<Component>, kInline> inlineList;
    std::vector<Ref<Component>> more;  // past kInline handlers only
    int count = 0;
    for (int i = 0; i < target.componentCount(); ++i) {
        Component* c = target.GetComponentAt(i);
        if (!c || c->IsDestroyed() || !ComponentCast<H>(c)) continue;
        if (count < kInline) inlineList[static_cast<size_t>(count)] = Ref<Component>(c);
        else more.emplace_back(c);
        ++count;
    }
    for (int k = 0; k < count; ++k) {
        const Ref<Component>& r = k < kInline ? inlineList[static_cast<size_t>(k)] : more[static_cast<size_t>(k - kInline)];
        Component* c = r.Get();
        if (c && c->isActiveAndEnabled()) fn(*ComponentCast<H>(c));
    }
}

struct Hit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    bool interactable = false;
};

// How far `pixel` lies outside `r` (0 inside it).
float DistanceOutside(const Rect& r, Vec2 pixel) {
    const float dx = std::max({r.xMin() - pixel.x, 0.0f, pixel.x - r.xMax()});
    const float dy = std::max({r.yMin() - pixel.y, 0.0f, pixel.y - r.yMax()});
    return std::sqrt(dx * dx + dy * dy);
}

// `r` grown about its centre to at least `minSize` pixels on each side.
Rect GrownTo(const Rect& r, float minSize) {
    const float w = std::max(r.width, minSize), h = std::max(r.height, minSize);
    return {r.x - (w - r.width) * 0.5f, r.y - (h - r.height) * 0.5f, w, h};
}

Hit Raycast(UILayout& layout, Vec2 pixel, float minHitPixels) {
    Engine* e = Engine::Current();
    if (!e) return {};
    layout.Update(*e);
    const std::vector<UIDrawItem>& items = layout.items();
    // The first element whose own rectangle is under the pixel, from the top; on the way, the
    // pressable elements drawn above it whose grown hit area reaches the pixel, the nearest kept.
    const UIDrawItem* grown = nullptr;
    float grownDistance = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->group.blocksRaycasts) continue;
        if (it->ContainsPixel(pixel)) {
            // An element that takes presses itself keeps its own picture; over anything else a
            // neighbour's grown area wins.
            if (grown && !HandlerObject(it->object)) break;
            return {it->object, it->graphic, it->group.interactable};
        }
        if (!(minHitPixels > 0) || !it->group.interactable) continue;
        const Rect& r = it->pixelRect;
        if (r.width >= minHitPixels && r.height >= minHitPixels) continue;
        if (!GrownTo(r, minHitPixels).Contains(pixel) || !HandlerObject(it->object)) continue;
        const float d = DistanceOutside(r, pixel);
        if (!grown || d < grownDistance) {  // on a tie the one drawn on top stays
            grown = &*it;
            grownDistance = d;
        }
    }
    if (grown) return {grown->object, grown->graphic, grown->group.interactable};
    return {};
}

}  // namespace

EventSystem* EventSystem::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetOrAddSystem<EventSystem>() : nullptr;
}

float EventSystem::minHitPixels() const { return minHitPoints > 0 ? minHitPoints * Screen::pixelsPerPoint() : 0.0f; }

GameObject* EventSystem::RaycastUI(Vec2 pixel) const { return Raycast(layout_, pixel, minHitPixels()).object; }
Graphic* EventSystem::RaycastGraphic(Vec2 pixel) const { return Raycast(layout_, pixel, minHitPixels()).graphic; }

bool EventSystem::IsPointerOverUI(int pointerId) const {
    InputSystem* in = Input::System();
    if (!in) return false;
    if (pointerId == kMousePointerId) return RaycastUI(in->mousePosition()) != nullptr;
    const Touch* t = in->FindTouch(pointerId);
    // An id with no current touch counts as not over the interface.
    return t && RaycastUI(t->position) != nullptr;
}

GameObject* EventSystem::PressedObject(int pointerId) const {
    for (const auto& p : presses_)
        if (p.pointerId == pointerId) return p.target.Get();
    return nullptr;
}

void EventSystem::Tick(FramePhase phase, const Time& time) {
    if (phase != FramePhase::FrameStart) return;
    InputSystem* in = Input::System();
    if (!in) return;
    // Must come before the touches and buttons are read, so that they belong to this frame.
    in->AdvanceTo(time.frameCount);
    // Lays out what changed, so that Transform positions of elements are current for this frame.
    if (Engine* e = Engine::Current()) layout_.Update(*e);

    // Copied: handlers may feed input, which must not disturb this pass.
    touchScratch_.assign(in->touches().begin(), in->touches().end());
    for (const Touch& t : touchScratch_) {
        if (t.phase == TouchPhase::Began) PointerDown(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            PointerUp(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
    }
    if (routeMouse) {
        // Down is handled before up, so a press and release within one frame still makes a click.
        if (in->GetMouseButtonDown(0)) PointerDown(kMousePointerId, in->mousePosition());
        if (in->GetMouseButtonUp(0)) PointerUp(kMousePointerId, in->mousePosition(), false);
    }
}

void EventSystem::PointerDown(int id, Vec2 pos) {
    std::erase_if(presses_, [id](const Press& p) { return p.pointerId == id; });
    const Hit hit = Raycast(layout_, pos, minHitPixels());
    if (!hit.object || !hit.interactable) return;
    GameObject* target = HandlerObject(hit.object);
    if (!target) return;
    presses_.push_back({id, Ref<GameObject>(target), pos});
    PointerEventData data;
    data.pointerId = id;
    data.position = data.pressPosition = pos;
    data.pointerPress = target;
    data.hit = hit.object;
    Send<IPointerDownHandler>(*target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerUp(int id, Vec2 pos, bool canceled) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [id](const Press& p) { return p.pointerId == id; });
    if (it == presses_.end()) return;
    const Press press = *it;
    presses_.erase(it);
    GameObject* target = press.target.Get();
    if (!target) return;
    const Hit hit = Raycast(layout_, pos, minHitPixels());
    PointerEventData data;
    data.pointerId = id;
    data.position = pos;
    data.pressPosition = press.pressPosition;
    data.pointerPress = target;
    data.hit = hit.object;
    Ref<GameObject> keep(target);
    Send<IPointerUpHandler>(*target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (canceled || !keep || !hit.object || !hit.interactable) return;
    if (HandlerObject(hit.object) != target) return;
    Send<IPointerClickHandler>(*target, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

}  // namespace engine
