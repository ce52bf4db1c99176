// The game's desktop icon: a layered coffee in a porcelain cup on the machine's terracotta tile,
// drawn in code (no image files) in the café's colours.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <memory>

namespace cafe {

// The colours the icon is drawn in, taken from the scene's palette and drinks.
struct AppIconPalette {
    engine::Color tile, tileShade, cup, cupShade, foam, coffee, syrup, steam;
};
const AppIconPalette& AppIconColors();

// The icon at `size` x `size` pixels (raised to at least 1), row 0 at the bottom like every texture.
// Outside the tile's rounded corners it is transparent; edges are smoothed by sampling each pixel
// 4 x 4 times. Steam is left out below 32 pixels, where it would only be noise.
std::shared_ptr<engine::Texture> DrawAppIcon(int size);

// The icon for a launcher that cuts its own shape (a circle, a squircle): opaque to every edge in
// the tile's colour, the design shrunk to kMaskableScale about the centre so that the cup stays
// inside the middle circle of 0.4 x size radius that every such shape keeps.
inline constexpr float kMaskableScale = 0.72f;
std::shared_ptr<engine::Texture> DrawMaskableAppIcon(int size);

}  // namespace cafe
