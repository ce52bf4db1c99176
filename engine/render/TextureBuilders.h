// Procedural textures: gradients and bands of colour, e.g. for drinks drawn without image files.
#pragma once

#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace engine {

// Each builder returns a new texture (shared asset). Sizes below 1 are raised to 1.
struct TextureBuilders {
    // Rows blend from `bottom` (row 0) to `top` (the last row).
    static std::shared_ptr<Texture> VerticalGradient(int width, int height, Color bottom, Color top);
    // Horizontal bands of equal height, the first colour at the bottom. No colours: a white texture.
    static std::shared_ptr<Texture> VerticalStripes(int width, int height, const std::vector<Color>& bands);
    static std::shared_ptr<Texture> Solid(int width, int height, Color color);
};

}  // namespace engine
