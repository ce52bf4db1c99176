/*
 * Gives every graphic a rectangle to be drawn in and works out which part of a filled image shows.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Graphic::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

Vec4 Image::VisibleRegion() const {
    if (type != ImageType::Filled) return {0, 0, 1, 1};
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    // Any origin other than 1 fills from the left or bottom.
    const bool fromEnd = fillOrigin == 1;
    // A fill of 0.25 from the right gives (0.75, 0, 1, 1).
    if (fillMethod == FillMethod::Horizontal) return fromEnd ? Vec4(1 - f, 0, 1, 1) : Vec4(0, 0, f, 1);
    return fromEnd ? Vec4(0, 1 - f, 1, 1) : Vec4(0, 0, 1, f);
}

}  // namespace engine
