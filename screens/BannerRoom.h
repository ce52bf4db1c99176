// The room an advert banner takes at the bottom of the screen, kept out of a panel: the panel's
// bottom edge stands on the top of the banner shown now, whatever its size (a phone's 50 dp strip,
// an adaptive one, a landscape screen's 90 dp leaderboard), and back on its own place while none
// shows (none loaded yet, a failed load, a hidden banner, no provider). An element anchored to the
// panel's bottom then stands above the banner, and one centred in it stands in the room left.
// Followed every frame: a banner that comes, goes or changes its size with the screen moves the
// panel in the frame it does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// BannerRoom: on a panel (a RectTransform stretched between its anchors, e.g. a screen's safe area or
// a window); it owns the panel's vertical size and position offsets from then on, raising its
// bottom edge and keeping its top edge where it is. The panel's parent is laid out on the screen
// unturned and unscaled but for the canvas's scale (an interface's screens and windows are).
class BannerRoom : public engine::Component {
public:
    // How far the panel's bottom edge is raised now, in its parent's units (0 while no banner reaches it).
    float lift() const { return lift_; }

protected:
    void Awake() override;
    void OnEnable() override { Follow(); }
    void LateUpdate() override { Follow(); }

private:
    void Follow();

    float baseHeight_ = 0;  // the panel's vertical size offset and position as built
    float baseY_ = 0;
    float lift_ = 0;
};
