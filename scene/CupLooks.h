// The painted surfaces of the cup designs: one texture with a cell per design (its outside around and
// up the cup, then small swatches for the inside, the handle and the extras), so that one material
// dresses every design and a design's look travels with its mesh's uv. The locked look is a second
// texture of the same layout: each design dimmed and greyed, with a lock on its front.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace scenes {

inline constexpr int kCupLookDesigns = 8;

// The parts of a design's surface, each mapped to its own place of the design's cell.
enum class CupSurface {
    Outside,  // around and up the outside and the rings on it: at = (turn 0..1 from +X towards +Z, height 0..1)
    Inside,   // the inside and the floor: one colour
    Handle,   // one colour
    Extra,    // a straw: one colour
    Saucer,   // a saucer from its middle out to its edge: at.x = 0..1 (the plate, then its rim)
};

// Where design `_design` (0..7; others are taken as 0) shows `_surface` at `_at` (Outside and Saucer).
engine::Vec2 CupLookUv(int _design, CupSurface _surface, engine::Vec2 _at = {0.5f, 0.5f});

// A design's size, for round dots and a square lock whatever its height.
struct CupLookShape {
    float height = 1.0f;  // of the outside
    float radius = 0.4f;  // of the outside, about its middle
};

// The open looks and the locked ones, for the designs' shapes (missing ones are taken as the default
// shape). The alpha is the surface's cover: 1 on glaze, paper and metal, 0 on clear glass, which a
// see-through front shows as glass (and the drink behind it); the shelf shows the painted drink.
struct CupLookTextures {
    std::shared_ptr<engine::Texture> open, locked;
};
CupLookTextures PaintCupLooks(const std::vector<CupLookShape>& _shapes);

// Whether design `_design` is clear glass (its walls, inside and out, let what is behind them show):
// such a cup's far half is drawn as glass too, not as a painted wall.
bool CupLookIsClear(int _design);

}  // namespace scenes
