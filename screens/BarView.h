// The percent bar of the complete window: a horizontal bar fills up to the cup's score while a marker
// and its label follow the fill; a second marker shows the pass mark until the fill reaches it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// BarView: scene component in the complete window. Every field is a borrowed scene reference (a
// missing one is skipped). Both markers are children of one rectangle as wide as the bar, and a
// marker's anchored x of 0 is the bar's middle. The pass mark is the round controller's
// percentForComplete. Owns only the fill tween it runs (bound to this component).
class BarView : public engine::Component {
public:
    float animationTime = 2.0f;  // seconds of the fill
    engine::Ref<engine::Image> bar;  // filled horizontally; its fillAmount runs 0..1
    engine::Ref<engine::RectTransform> targetPercentLine;
    engine::Ref<engine::Text> targetPercentText;
    engine::Ref<engine::RectTransform> currentPercentLine;
    engine::Ref<engine::Text> currentPercentText;

    // Shows the pass-mark marker again and fills the bar from 0 to `_finishPercent` (0..100; a value
    // outside is clamped with a warning) in animationTime seconds. A fill still running is dropped.
    void StartAnimationBar(int _finishPercent);

    // One step of the fill at `_value` percent: the bar, the following marker at the value, its label
    // (the value cut toward zero, "89%" for 89.9), and the pass-mark marker hidden once the value has
    // reached the pass mark.
    void ShowFill(float _value);

    // Where percent `_percent` lies along a marker parent `_width` wide.
    static float MarkerX(float _width, float _percent) { return _width * _percent / 100.0f - _width / 2.0f; }

protected:
    void Start() override;

private:
    static int PassMark();
    // The width of a marker's parent rectangle; 0 when the marker or its parent has none.
    static float ParentWidth(const engine::RectTransform* _marker);

    float fillValue = 0.0f;
    float barWidth = 0.0f;  // the markers' parent width, read at the start of a fill
    engine::Tween fill;
};
