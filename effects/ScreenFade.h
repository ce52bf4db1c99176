// The curtain that opens a scene: an image over everything that fades from opaque to clear, then
// puts its object away.
#pragma once

#include "engine/core/Component.h"

// ScreenFade: on an object with an Image (it does nothing without one). Takes no touches itself: the
// image should not be a raycast target. Real (unscaled) time, so a paused game still opens.
class ScreenFade : public engine::Component {
public:
    float duration = 0.35f;  // seconds from opaque to clear; 0 or less: clear at once

protected:
    void Update() override;

private:
    float elapsed_ = 0.0f;
};
