/*
 * Works out whether a finger put down at a pixel would land on a given object, and if not, words
 * the obstacle. WhyAFingerCannotPress gets a point from PressPoint, hands it to ReachAt and
 * compares the hit with the object along the parent chain. BannerOver is a separate query that
 * measures how much of a rectangle a banner hides. Nothing is cached: screen size, camera, event
 * system and adverts are read on each call, so an answer holds only for that moment.
 */
#include "framework/ui/FingerReach.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AdLayout.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>

namespace cafe {
namespace {

// The walk starts at `inner` itself, so an object counts as within itself; a null `inner` gives
// false.
bool Within(const engine::GameObject* inner, const engine::GameObject& outer) {
    for (const engine::GameObject* o = inner; o; o = o->parent())
        if (o == &outer) return true;
    return false;
}

// The same object, or one holding the other.
bool Related(const engine::GameObject* hit, const engine::GameObject& go) { return hit && (Within(hit, go) || Within(&go, *hit)); }

}  // namespace

FingerReach ReachAt(engine::Engine& engine, engine::Vec2 pixel, bool cameraRay) {
    FingerReach r;
    if (const auto* network = engine.FindSystem<engine::AdNetwork>())
        r.advert = engine::AdvertTakes(*network, pixel, engine::Screen::width(), engine::Screen::height());
    // Element and object stay null here, so a caller has to test `advert` before reading them as
    // "nothing there".
    if (r.advert) return r;
    if (auto* events = engine::EventSystem::Current()) r.element = events->RaycastUI(pixel);
    if (!cameraRay) return r;
    engine::RaycastHit hit;
    if (engine::Camera* cam = engine::Camera::main(); cam && engine::Physics::Raycast(cam->ScreenPointToRay(pixel), hit))
        r.object = hit.gameObject;
    return r;
}

engine::AdRect BannerOver(engine::Engine& engine, const engine::Rect& pixels, float slack) {
    engine::AdRect over;
    const auto* network = engine.FindSystem<engine::AdNetwork>();
    if (!network) return over;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    network->ForEachBannerShown([&](engine::Vec2 sizeDp) {
        const engine::AdRect b = engine::AdBannerFrame(sizeDp, w, h, engine::AdBottomInset(h));
        const float x0 = std::max(pixels.xMin(), b.x), x1 = std::min(pixels.xMax(), b.x + b.w);
        const float y0 = std::max(pixels.yMin(), b.y), y1 = std::min(pixels.yMax(), b.y + b.h);
        // Both overlaps are tested before they are multiplied, since two negative ones would give
        // a positive area. The largest cover wins: 200 x 60 (12000) replaces 100 x 60 (6000), and
        // on a tie the first stays.
        if (x1 - x0 > slack && y1 - y0 > slack && (x1 - x0) * (y1 - y0) > over.w * over.h) over = {x0, y0, x1 - x0, y1 - y0};
    });
    return over;
}

std::optional<engine::Vec2> PressPoint(const engine::GameObject& go) {
    if (!go.activeInHierarchy()) return std::nullopt;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    if (const auto* rect = go.GetComponent<engine::RectTransform>()) {
        const engine::Rect r = rect->PixelRect();
        // Clipping moves the point into the visible part: a rectangle from x = -100 to 300 is
        // pressed at 150, not at its own centre, 100.
        const float x0 = std::max(r.xMin(), 0.0f), x1 = std::min(r.xMax(), w);
        const float y0 = std::max(r.yMin(), 0.0f), y1 = std::min(r.yMax(), h);
        if (!(x0 < x1 && y0 < y1)) return std::nullopt;
        return engine::Vec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
    }
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    const engine::Vec3 p = cam->WorldToScreenPoint(go.transform().position());
    // A point behind the camera can still project to x and y within the screen, so depth is tested
    // too. The far edges are exclusive: on a width of 1080, x = 1080 is off.
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return std::nullopt;
    return engine::Vec2(p.x, p.y);
}

std::string WhyAFingerCannotPress(engine::Engine& engine, const engine::GameObject& go, engine::Vec2* at) {
    const std::optional<engine::Vec2> point = PressPoint(go);
    if (!point) return go.activeInHierarchy() ? "it is off the screen" : "it is not active";
    // Written only once a point exists; on the return above the caller's value is left untouched.
    if (at) *at = *point;
    const bool element = go.GetComponent<engine::RectTransform>() != nullptr;
    const FingerReach reach = ReachAt(engine, *point, !element);
    // A press that reaches it says nothing (and formats nothing: the bot and the keys ask every frame).
    auto where = [&point] { return fmt::format("at {:.0f},{:.0f}", point->x, point->y); };
    if (reach.advert) return "an advert is over it " + where();
    if (element) {
        if (Related(reach.element, go)) return {};
        return reach.element ? fmt::format("'{}' covers it {}", reach.element->Name(), where())
                             : "nothing there takes a finger " + where();
    }
    if (Related(reach.object, go)) return {};
    return reach.object ? fmt::format("'{}' is in front of it {}", reach.object->Name(), where())
                        : "the camera's ray misses it " + where();
}

}  // namespace cafe
