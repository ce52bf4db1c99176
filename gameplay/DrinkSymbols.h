// The symbols the colour-blind help puts on the drinks: one shape per drink, tiled over its cup
// layers and its stream, printed on its bottle's label, its machine button and its result icon, in
// an ink that stands out from the drink's colour.
#pragma once

#include "engine/core/Math.h"

namespace DrinkSymbols {

enum class Symbol { NONE, DOT, RING, BAR, PILLAR, CROSS, PLUS, SQUARE, FRAME, TRIANGLE, DIAMOND, CHEVRON, TWO_DOTS };
inline constexpr int kSymbolCount = 13;

// Whether the point (_u, _v) of one tile (both in [0, 1), v up) is ink. Every shape keeps within
// [kMargin, 1 - kMargin] of its tile, so a tile's edges are never ink: a surface that samples a
// texture at a tile's edge (the cup's top plane reads the middle column of a layer's texture) sees
// the drink's own colour.
bool Ink(Symbol _symbol, float _u, float _v);
inline constexpr float kMargin = 0.14f;

// The ink for a drink: a dark roast brown on light drinks, a cream on dark ones (by CIE lightness,
// which every kind of colour vision keeps).
engine::Color InkFor(const engine::Color& _drink);

// The CIE L* (0..100) of an sRGB colour.
float Lightness(const engine::Color& _c);

}  // namespace DrinkSymbols
