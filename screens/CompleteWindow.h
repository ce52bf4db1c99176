// The window shown for a passed cup with more cups to go. Until the result windows are built, Init
// only reports to the event trace (type "seam"); the window already closes itself `timeShowing`
// seconds after it becomes active, so play can go on.
#pragma once

#include "engine/core/Component.h"

// CompleteWindow: scene component on the window's object; owns nothing.
class CompleteWindow : public engine::Component {
public:
    float timeShowing = 2.0f;  // seconds from the window's appearance to its automatic closing

    // Shows the score of the cup just passed.
    void Init(int _percent);

protected:
    void OnEnable() override;
};
