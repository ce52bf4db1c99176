#include "screens/BannerRoom.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AdLayout.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStill = 0.01f;  // a change of the lift smaller than this (parent units) leaves the panel alone

}  // namespace

void BannerRoom::Awake() {
    if (const auto* rect = gameObject().GetComponent<engine::RectTransform>()) {
        baseHeight_ = rect->sizeDelta().y;
        baseY_ = rect->anchoredPosition().y;
    }
}

void BannerRoom::Follow() {
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    const engine::GameObject* parent = gameObject().parent();
    const auto* parentRect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !parentRect) return;
    const engine::AdNetwork* network = engine().FindSystem<engine::AdNetwork>();
    const float top = network ? engine::AdBannerTop(*network, engine::Screen::width(), engine::Screen::height()) : 0.0f;
    float lift = 0;
    if (top > 0) {
        // Where the panel's bottom edge stands unraised (its anchor on the parent), in pixels.
        const engine::Rect pixels = parentRect->PixelRect();
        const float units = parentRect->rect().height;
        if (pixels.height > 0 && units > 0) {
            const float built = rect->anchorMin().y * units + baseY_ - rect->pivot().y * baseHeight_;
            const float bottom = pixels.y + built * pixels.height / units;
            lift = std::max(0.0f, top - bottom) * units / pixels.height;
        }
    }
    if (std::abs(lift - lift_) < kStill) return;
    lift_ = lift;
    // The bottom edge up by `lift`, the top edge where it was.
    const float pivot = rect->pivot().y;
    rect->SetSizeDelta({rect->sizeDelta().x, baseHeight_ - lift});
    rect->SetAnchoredPosition({rect->anchoredPosition().x, baseY_ + lift * (1.0f - pivot)});
}
