/*
 * Stores pixels as RGBA8 bytes and converts float colours on the way in and out. Each pixel method
 * calls MakeNow() before it looks at the size or the buffer, because a deferred texture has an
 * empty buffer, and perhaps a zero size, until its make function has run. Fill paints through
 * FillRun unless one byte value fits the whole buffer. Sprites take their size from the texture
 * they are given.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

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
    // Written as a negated test because NaN fails every comparison and so lands here too. Above
    // it, 0.5 scales to 127.5 and gives 128.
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

std::shared_ptr<Texture> Texture::Deferred(int width, int height, std::string name,
                                           std::function<std::shared_ptr<Texture>()> make) {
    // The constructor raises sizes to at least 1, so the unknown size 0 x 0 and the empty buffer
    // are set afterwards.
    auto t = std::make_shared<Texture>(1, 1, Color::Clear());
    // One missing dimension makes both unknown: 64 x 0 becomes 0 x 0.
    const bool sized = width > 0 && height > 0;
    t->width_ = sized ? width : 0;
    t->height_ = sized ? height : 0;
    t->pixels_.clear();
    t->name = std::move(name);
    t->make_ = std::move(make);
    // An empty make_ means "already made", so a null function is replaced by one returning null;
    // MakeNow() then still gives the texture a size and clear pixels.
    if (!t->make_) t->make_ = [] { return std::shared_ptr<Texture>(); };
    return t;
}

void Texture::MakeNow() const {
    if (!make_) return;
    const std::function<std::shared_ptr<Texture>()> make = std::move(make_);
    // Emptied before make() runs, so a MakeNow() reached from inside it returns at once.
    make_ = nullptr;
    const std::shared_ptr<Texture> made = make();
    // The result may itself be deferred; its size and pixels are read directly below, so they must
    // exist first.
    if (made) made->MakeNow();
    if (width_ == 0 || height_ == 0) {  // the size is the made one's
        width_ = made ? made->width_ : 1;
        height_ = made ? made->height_ : 1;
    }
    const size_t w = static_cast<size_t>(width_), h = static_cast<size_t>(height_);
    if (made && made->width_ == width_ && made->height_ == height_) {
        // Taken when nothing else holds the made texture, copied when something does.
        if (made.use_count() == 1) pixels_ = std::move(made->pixels_);
        else pixels_ = made->pixels_;
        return;
    }
    // Zeroed before the null check, so a failed make still leaves a full buffer, 1 x 1 when no
    // size was given.
    pixels_.assign(w * h * 4, 0);
    if (!made) {
        Log::Warning("texture '{}': nothing was made for it; it stays clear", name);
        return;
    }
    Log::Warning("texture '{}': made {}x{} for {}x{}; scaled to it", name, made->width_, made->height_, width_, height_);
    const std::vector<std::uint8_t>& from = made->pixels();
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // Integer division picks the source pixel: going from 2 to 4 wide, x = 0, 1, 2, 3
            // reads 0, 0, 1, 1. The result stays below the source size.
            const size_t fx = x * static_cast<size_t>(made->width_) / w, fy = y * static_cast<size_t>(made->height_) / h;
            std::memcpy(&pixels_[(y * w + x) * 4], &from[(fy * static_cast<size_t>(made->width_) + fx) * 4], 4);
        }
}

void Texture::SetPixel(int x, int y, Color c) {
    MakeNow();
    // Writes outside the texture are dropped, while GetPixel clamps to the nearest edge pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    MakeNow();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture::FillRun(int y, int x0, int x1, Color c) {
    MakeNow();
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    // Leaves at least one pixel to write, which the first memcpy below relies on.
    if (y < 0 || y >= height_ || x0 >= x1) return;
    const std::array<std::uint8_t, 4> bytes = ToBytes(c);
    std::uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x0)) * 4;
    // The first pixel, then the run doubled by copies of what is already written.
    const size_t total = static_cast<size_t>(x1 - x0) * 4;
    std::memcpy(p, bytes.data(), 4);
    for (size_t done = 4; done < total;) {
        // For 5 pixels (20 bytes), done goes 4, 8, 16, 20; the last copy is cut to 4. Source and
        // destination never overlap, since n is at most done.
        const size_t n = std::min(done, total - done);
        std::memcpy(p + done, p, n);
        done += n;
    }
}

void Texture::Fill(Color c) {
    MakeNow();
    const std::array<std::uint8_t, 4> bytes = ToBytes(c);
    // Holds for 0,0,0,0 or 255,255,255,255, but not for opaque black.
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
        // Asking a deferred texture of unknown size makes its pixels here. A null texture leaves
        // the sprite 0 x 0.
        s->width = static_cast<float>(texture->width());
        s->height = static_cast<float>(texture->height());
    }
    s->texture = std::move(texture);
    return s;
}

}  // namespace engine
