// The window shown for a passed cup with more cups to go. This is a stand-in that only reports each
// call to the event trace (type "seam"); it shows nothing.
#pragma once

#include "engine/core/Component.h"

// CompleteWindow: stand-in scene component on the window's object; owns nothing.
class CompleteWindow : public engine::Component {
public:
    // Shows the score of the cup just passed.
    void Init(int _percent);
};
