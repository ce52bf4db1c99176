/*
 * Decodes a PNG with stb_image into four-channel bytes, picks one whole step for both axes and
 * copies every step-th pixel into a new texture.
 */
#include "services/sharing/PngTexture.h"

#include "engine/core/Log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

#include <algorithm>

namespace sharing {

std::shared_ptr<engine::Texture> LoadPngTexture(const std::string& _path, int _maxWidth, int _maxHeight) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(_path.c_str(), &w, &h, &channels, 4);
    if (!data || w <= 0 || h <= 0) {
        engine::Log::Warning("png: cannot read {}: {}", _path, data ? "empty picture" : stbi_failure_reason());
        if (data) stbi_image_free(data);
        return nullptr;
    }
    // One step for both axes keeps the aspect: 1080 x 1920 with limits 540 x 960 ends at step 2.
    int step = 1;
    while (w / step > std::max(1, _maxWidth) || h / step > std::max(1, _maxHeight)) ++step;
    // A thin picture can divide to 0: 3000 x 2 with a limit of 540 takes step 6, and 2 / 6 is 0,
    // so each side is held at one pixel or more.
    const int tw = std::max(1, w / step), th = std::max(1, h / step);
    auto texture = std::make_shared<engine::Texture>(tw, th, engine::Color::Clear());
    texture->name = _path;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            const stbi_uc* p = data + (static_cast<size_t>(y * step) * static_cast<size_t>(w) + static_cast<size_t>(x * step)) * 4;
            // PNG rows go top down, the texture's bottom up.
            texture->SetPixel(x, th - 1 - y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
        }
    stbi_image_free(data);
    texture->Apply();
    return texture;
}

}  // namespace sharing
