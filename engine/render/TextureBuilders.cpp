/*
 * Makes new textures whose colour depends on the row alone. Loops take their limits from the
 * texture, not the arguments, because its constructor may have raised the size.
 */
#include "engine/render/TextureBuilders.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Texture> TextureBuilders::VerticalGradient(int width, int height, Color bottom, Color top) {
    auto tex = std::make_shared<Texture>(width, height, bottom);
    const int h = tex->height();
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row reach exactly 1: with 5 rows, row 2 gives 0.5. A
        // single row would divide by zero, so it takes the bottom colour.
        const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
        const Color c = Lerp(bottom, top, t);
        for (int x = 0; x < tex->width(); ++x) tex->SetPixel(x, y, c);
    }
    return tex;
}

std::shared_ptr<Texture> TextureBuilders::VerticalStripes(int width, int height, const std::vector<Color>& bands) {
    auto tex = std::make_shared<Texture>(width, height, Color::White());
    if (bands.empty()) return tex;
    const int h = tex->height();
    const size_t n = bands.size();
    for (int y = 0; y < h; ++y) {
        // Integer division spreads the remainder: 3 bands over 8 rows get 3, 3 and 2 rows. With
        // more bands than rows, some bands are skipped.
        size_t band = std::min(n - 1, static_cast<size_t>(y) * n / static_cast<size_t>(h));
        for (int x = 0; x < tex->width(); ++x) tex->SetPixel(x, y, bands[band]);
    }
    return tex;
}

std::shared_ptr<Texture> TextureBuilders::Solid(int width, int height, Color color) {
    return std::make_shared<Texture>(width, height, color);
}

}  // namespace engine
