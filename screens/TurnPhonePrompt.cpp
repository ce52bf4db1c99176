/*
 * Compares the screen's shape with a minimum height every frame and switches the covering prompt
 * to match.
 */
#include "screens/TurnPhonePrompt.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"

#include <utility>

bool TurnPhonePrompt::Wanted(int _width, int _height, float _pixelsPerPoint) {
    if (_width <= _height || _height <= 0) return false;
    // An unknown density counts as 1. A height of 900 pixels at 2 per point is 450 points, under
    // 500, so the prompt is wanted.
    const float ratio = _pixelsPerPoint > 0 ? _pixelsPerPoint : 1.0f;
    return static_cast<float>(_height) / ratio < kMinSidewaysHeightPoints;
}

bool TurnPhonePrompt::WantedNow() {
    return Wanted(engine::Screen::width(), engine::Screen::height(), engine::Screen::pixelsPerPoint());
}

void TurnPhonePrompt::Follow() {
    engine::GameObject* go = prompt.Get();
    if (!go) return;
    const bool wanted = WantedNow();
    if (wanted && beforeFirstShown) {
        // Emptied before the call, so the callback cannot run twice even if it leads back here.
        const std::function<void()> once = std::move(beforeFirstShown);
        beforeFirstShown = nullptr;
        once();
    }
    if (go->activeSelf() != wanted) go->SetActive(wanted);
}
