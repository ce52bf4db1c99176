// A sprite drawn in an element's rectangle, whole or partly filled.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };
// How a frontend outlines an image without a sprite: a plain rectangle; a rounded one (bars, slots);
// a raised panel (rounded, lit at its top edge, a soft shadow below). A button's graphic is always
// drawn raised and pressable, whatever this says.
enum class ImageShape { Rect, Rounded, Panel };

// Image: a Graphic. The sprite is a shared asset (none draws a plain coloured rectangle).
// Owned by its GameObject.
class Image final : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0: fill from the left (Horizontal) or the bottom (Vertical); 1: from the right or the top.
    int fillOrigin = 0;
    float fillAmount = 1;  // 0..1, read clamped
    bool preserveAspect = false;
    ImageShape shape = ImageShape::Rect;

    // The drawn part of the rectangle as fractions (x0, y0, x1, y1) of it: the whole (0, 0, 1, 1)
    // unless Filled. Hit testing always uses the whole rectangle.
    Vec4 VisibleRegion() const;
};

}  // namespace engine
