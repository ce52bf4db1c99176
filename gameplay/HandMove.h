// The endless up-and-down bobbing of an interface element (a tutorial hand's picture).
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

// HandMove: a component on an element with a RectTransform. Before its first frame it starts moving
// the element's anchored y to upY in moveTime seconds, then back to downY in moveTime seconds, over
// and over; while the element is hidden (the component disabled) the loop waits where it is.
// Ownership: the loop is a tween sequence bound to this component, killed with it.
class HandMove : public engine::Component {
public:
    // --- scene fields ---
    float moveTime = 0.3f;  // seconds per stroke
    float upY = 10.0f;
    float downY = 0.0f;

    // --- run-time state ---
    engine::Sequence sequence;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
