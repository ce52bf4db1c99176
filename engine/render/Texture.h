// Textures (RGBA pixels) and sprites (a rectangle of a texture with a pivot). Assets: shared, not scene objects.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Texture: width x height RGBA8 pixels, row 0 at the bottom. SetPixel changes the CPU copy; Apply()
// bumps the version so that the frontend uploads it again.
class Texture {
public:
    Texture(int width, int height, Color fill = Color::White());

    // A texture whose pixels are made when they are first wanted: `make` runs the first time
    // anything reads or changes them (the frontend's first upload, GetPixel, SetPixel, pixels()),
    // and its texture's pixels become this one's. Made art that may never be shown (a piece not
    // yet bought, a window not yet opened, a run without a picture) then costs nothing. With the
    // size given, a made texture of another size is scaled to it (nearest pixel) and logged; with
    // 0 x 0 the size is the made one's, and asking for it makes the pixels too. `make` runs at most
    // once; until then the texture holds no pixels. Like the rest of a texture, not for two threads.
    static std::shared_ptr<Texture> Deferred(int width, int height, std::string name,
                                             std::function<std::shared_ptr<Texture>()> make);
    // Whether the pixels are there (always, but for a deferred texture not yet wanted).
    bool made() const { return !make_; }
    // Makes a deferred texture's pixels now (nothing for one already made).
    void MakeNow() const;

    std::string name;
    int width() const {
        if (width_ == 0) MakeNow();
        return width_;
    }
    int height() const {
        if (height_ == 0) MakeNow();
        return height_;
    }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Sets pixels x0 .. x1 - 1 of row y to one colour (clipped to the texture): the bytes SetPixel
    // writes, with the colour converted once.
    void FillRun(int y, int x0, int x1, Color c);
    // Fills the whole texture with one colour.
    void Fill(Color c);
    void Apply() { ++version_; }
    std::uint64_t version() const { return version_; }
    const std::vector<std::uint8_t>& pixels() const {  // RGBA8, row-major from the bottom row
        MakeNow();
        return pixels_;
    }

private:
    // Mutable: a deferred texture's pixels (and its size, when not given) are made on a const read;
    // what they are never changes.
    mutable int width_;
    mutable int height_;
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::function<std::shared_ptr<Texture>()> make_;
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
