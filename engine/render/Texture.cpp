#include "engine/render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace engine {
namespace {
// 0..1 to 0..255, halves rounded up (what lround does with these non-negative values: the float
// product plus one half is exact in double, and truncating it is rounding it), NaN as 0. Inline,
// so that painting a texture pixel by pixel calls no library function.
std::uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    const float scaled = std::min(v, 1.0f) * 255.0f;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): scaled is in [0, 255], see above
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(scaled) + 0.5));
}
std::array<std::uint8_t, 4> ToBytes(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    Fill(fill);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture::FillRun(int y, int x0, int x1, Color c) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (y < 0 || y >= height_ || x0 >= x1) return;
    const std::array<std::uint8_t, 4> bytes = ToBytes(c);
    std::uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x0)) * 4;
    // The first pixel, then the run doubled by copies of what is already written.
    const size_t total = static_cast<size_t>(x1 - x0) * 4;
    std::memcpy(p, bytes.data(), 4);
    for (size_t done = 4; done < total;) {
        const size_t n = std::min(done, total - done);
        std::memcpy(p + done, p, n);
        done += n;
    }
}

void Texture::Fill(Color c) {
    const std::array<std::uint8_t, 4> bytes = ToBytes(c);
    if (bytes[0] == bytes[1] && bytes[1] == bytes[2] && bytes[2] == bytes[3]) {
        std::memset(pixels_.data(), bytes[0], pixels_.size());
        return;
    }
    for (int y = 0; y < height_; ++y) FillRun(y, 0, width_, c);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    if (texture) {
        s->width = static_cast<float>(texture->width());
        s->height = static_cast<float>(texture->height());
    }
    s->texture = std::move(texture);
    return s;
}

}  // namespace engine
