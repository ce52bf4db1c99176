// Keeping interface panels clear of display cut-outs: a panel's anchors follow the screen's safe area.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Screen.h"

#include <optional>
#include <string_view>

namespace Brelk::Notch {

// The Android API level an operating-system description carries ("Android OS 8.1.0 / API-27 (...)"):
// the three characters after the first hyphen, read as a decimal integer with surrounding white space
// allowed. None when there is no hyphen or those characters are not such a number ("Linux 6.1.0-18-
// amd64" reads "18-", which is not); a description never makes this fail.
std::optional<int> ApiLevelFromDescription(std::string_view _description);

// How far up the safe area's top edge reaches: 0.95 on API levels 26 and 27 (their reported safe area
// does not clear the status bar), else 1.
float TopFactorFor(std::string_view _description);

struct SafeAnchors {
    engine::Vec2 min{0, 0};
    engine::Vec2 max{1, 1};
};

// The anchors that fit a panel to `_area` (pixels, origin at the bottom left) on a screen of
// `_width` x `_height` pixels: min = (x / w, y / h), max = ((x + width) / w, f * (y + height) / h) with
// f = TopFactorFor(_description). A screen without pixels gives the whole screen.
SafeAnchors SafeAreaAnchors(engine::SafeArea _area, int _width, int _height, std::string_view _description);

// NotchClient: on a panel's object (it needs a RectTransform there; without one it does nothing).
// Fits the panel's anchors to the safe area once, before its first frame; later changes of the safe
// area are not followed. The panel's own offsets (sizeDelta, anchoredPosition) are left as they are,
// so a stretched panel fills exactly the safe area.
class NotchClient : public engine::Component {
public:
    // Sets the anchors from engine::Screen's safe area and engine::Device's operating system.
    void ApplySafeArea();

protected:
    void Start() override;
};

}  // namespace Brelk::Notch
