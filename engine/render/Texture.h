// Textures (RGBA pixels) and sprites (a rectangle of a texture with a pivot). Assets: shared, not scene objects.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Texture: width x height RGBA8 pixels, row 0 at the bottom. SetPixel changes the CPU copy; Apply()
// bumps the version so that the frontend uploads it again.
class Texture {
public:
    Texture(int width, int height, Color fill = Color::White());

    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Sets pixels x0 .. x1 - 1 of row y to one colour (clipped to the texture): the bytes SetPixel
    // writes, with the colour converted once.
    void FillRun(int y, int x0, int x1, Color c);
    // Fills the whole texture with one colour.
    void Fill(Color c);
    void Apply() { ++version_; }
    std::uint64_t version() const { return version_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // RGBA8, row-major from the bottom row

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
};

// Sprite: a rectangle (pixels) of a texture and a pivot (0..1 within the rectangle).
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 pivot{0.5f, 0.5f};

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, std::string name = {});
};

}  // namespace engine
