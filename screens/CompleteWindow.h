// The window shown for a passed cup with more cups to go: it slides in with a slight turn, shows the
// cup's score on the percent bar and closes itself after `timeShowing` seconds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

class BarView;

// CompleteWindow: scene component on the window's object (which carries a RectTransform). barView
// is a borrowed scene reference (missing: the score is not shown). Owns its slide-in and its closing
// timer, both bound to this component.
class CompleteWindow : public engine::Component {
public:
    float timeShowing = 2.0f;  // seconds from the window's appearance to its automatic closing
    engine::Ref<BarView> barView;

    // Starts the bar filling to the score of the cup just passed (0..100); called just before the
    // window is shown.
    void Init(int _percent);

    // The slide: the window starts this far right of its place and this many degrees turned.
    static constexpr float kStartOffsetX = 100.0f;
    static constexpr float kStartAngle = -10.0f;
    static constexpr float kSlideTime = 0.2f;

protected:
    // Each showing: the slide-in from the right, turning upright, and the closing timer.
    void OnEnable() override;
    // A window closed before its time (the stack cleared, another screen shown) drops its timer, so
    // the timer never closes a window opened later.
    void OnDisable() override;

private:
    engine::Sequence closing;
};
