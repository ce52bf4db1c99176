// Large text: every label under the object grows by the player's text scale and shrinks back into
// its box where it would not fit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Brelk::Access {

// TextScaler: a component on an interface root. At start, whenever the options change, and every
// kRescanFrames frames while text is large (labels made later join then), it gives each label under
// its object the font size it was built with times Options::TextScale(). A label scaled up shrinks
// to fit its box (down to the size it was built with, or to its own minimum if it already shrank to
// fit), so a box never overflows where it did not before; normal text puts every label back as it
// was built. Borrows the labels; keeps what it found of each.
class TextScaler : public engine::Component {
public:
    static constexpr int kRescanFrames = 30;

    // Scales every label under the object now.
    void Apply();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    struct Built {
        engine::Ref<engine::Text> text;
        int fontSize = 0;
        bool shrinkToFit = false;
        int minFontSize = 1;
    };
    std::vector<Built> built_;
    int frames_ = 0;
    float scale_ = 1.0f;  // what the last Apply read
};

}  // namespace Brelk::Access
