/*
 * Each update turns the accumulated time into the image's alpha.
 */
#include "effects/ScreenFade.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

#include <algorithm>

void ScreenFade::Update() {
    engine::Image* image = gameObject().GetComponent<engine::Image>();
    if (!image) return;
    elapsed_ += engine().time().unscaledDeltaTime;
    // With duration 0.35 and 0.07 elapsed, left is 0.8; a zero duration skips the division.
    const float left = duration > 0.0f ? 1.0f - elapsed_ / duration : 0.0f;
    image->color.a = std::clamp(left, 0.0f, 1.0f);
    if (left <= 0.0f) gameObject().SetActive(false);
}
