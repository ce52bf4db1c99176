#include "scene/UiIcons.h"

#include "engine/core/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <numbers>

namespace scenes::icons {

namespace {

using engine::Color;
using engine::Vec2;

// Signed distances in the icon's own square, [-1, 1] on both axes with y up.
float Circle(Vec2 _p, Vec2 _c, float _r) { return glm::length(_p - _c) - _r; }

float Box(Vec2 _p, Vec2 _c, Vec2 _half, float _r) {
    const Vec2 q = glm::abs(_p - _c) - _half + Vec2(_r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - _r;
}

// A stroke from a to b with round ends, `_w` from its middle line to its edge.
float Stroke(Vec2 _p, Vec2 _a, Vec2 _b, float _w) {
    const Vec2 pa = _p - _a, ba = _b - _a;
    const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - _w;
}

Vec2 Turn(Vec2 _p, float _radians) {
    const float c = std::cos(_radians), s = std::sin(_radians);
    return {c * _p.x + s * _p.y, -s * _p.x + c * _p.y};
}

using Shape = std::function<float(Vec2)>;

// Paints shapes over each other into a texture: each layer's colour where its distance is below 0,
// with a smooth edge one pixel wide.
class Painter {
public:
    // A square picture, or one `_aspect` times as wide as high (x then spans -_aspect to _aspect).
    explicit Painter(int _size, int _aspect = 1)
        : size_(std::max(8, _size)), aspect_(std::max(1, _aspect)), pixels_(static_cast<size_t>(size_ * size_ * aspect_), Color::Clear()) {}

    void Layer(const Shape& _shape, Color _color) {
        const float pixel = 2.0f / static_cast<float>(size_);
        const int width = size_ * aspect_;
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < width; ++x) {
                const Vec2 p{(static_cast<float>(x) + 0.5f) * pixel - static_cast<float>(aspect_),
                             (static_cast<float>(y) + 0.5f) * pixel - 1.0f};
                const float cover = std::clamp(0.5f - _shape(p) / pixel, 0.0f, 1.0f) * _color.a;
                if (cover <= 0.0f) continue;
                Color& d = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                const float a = cover + d.a * (1.0f - cover);
                if (a <= 0.0f) continue;
                d = {(_color.r * cover + d.r * d.a * (1.0f - cover)) / a, (_color.g * cover + d.g * d.a * (1.0f - cover)) / a,
                     (_color.b * cover + d.b * d.a * (1.0f - cover)) / a, a};
            }
    }
    // A dark outline around the union of `_shapes`, `_width` wide (the sticker look of coloured icons).
    void Outline(const std::vector<Shape>& _shapes, float _width, Color _color) {
        Layer([&](Vec2 p) {
            float d = 1e9f;
            for (const Shape& s : _shapes) d = std::min(d, s(p));
            return d - _width;
        }, _color);
    }
    std::shared_ptr<engine::Sprite> Finish(const char* _name) const {
        const int width = size_ * aspect_;
        auto texture = std::make_shared<engine::Texture>(width, size_, Color::Clear());
        texture->name = _name;
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < width; ++x) texture->SetPixel(x, y, pixels_[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
        texture->Apply();
        return engine::Sprite::Create(texture, _name);
    }

private:
    int size_;
    int aspect_;
    std::vector<Color> pixels_;
};

const Color kWhite = Color::White();
const Color kEspresso = Color::FromHex(0x3B2A20);

}  // namespace

namespace {
const char* IconName(Icon _icon) {
    switch (_icon) {
        case Icon::Gift: return "icon_gift";
        case Icon::Settings: return "icon_settings";
        case Icon::View: return "icon_view";
        case Icon::Cups: return "icon_cups";
        case Icon::Back: return "icon_back";
        case Icon::Close: return "icon_close";
        case Icon::Share: return "icon_share";
        case Icon::Coin: return "coin";
        case Icon::LoadingCup: return "loading_cup";
        case Icon::LoadingCoffee: return "loading_coffee";
        case Icon::Tick: return "icon_tick";
    }
    return "icon";
}

// The painter's side for `_size` (it paints nothing smaller).
int Side(int _size) { return std::max(8, _size); }

std::shared_ptr<engine::Sprite> Paint(Icon _icon, int _size) {
    Painter paint(_size);
    switch (_icon) {
        case Icon::Gift: {
            const Shape body = [](Vec2 p) { return Box(p, {0, -0.32f}, {0.62f, 0.48f}, 0.1f); };
            const Shape lid = [](Vec2 p) { return Box(p, {0, 0.24f}, {0.74f, 0.15f}, 0.08f); };
            const Shape bow = [](Vec2 p) {
                const float left = std::abs(Circle(p, {-0.24f, 0.56f}, 0.18f)) - 0.07f;
                const float right = std::abs(Circle(p, {0.24f, 0.56f}, 0.18f)) - 0.07f;
                return std::min({left, right, Circle(p, {0, 0.44f}, 0.11f)});
            };
            paint.Outline({body, lid, bow}, 0.09f, kEspresso);
            paint.Layer(body, Color::FromHex(0xD64541));
            paint.Layer(lid, Color::FromHex(0xB8323A));
            const Shape ribbon = [](Vec2 p) { return Box(p, {0, -0.1f}, {0.12f, 0.72f}, 0.0f); };
            paint.Layer([&](Vec2 p) { return std::max(ribbon(p), std::min(body(p), lid(p))); }, Color::FromHex(0xF2C14E));
            paint.Layer(bow, Color::FromHex(0xF2C14E));
            // Light along the lid's top.
            paint.Layer([](Vec2 p) { return Box(p, {-0.4f, 0.33f}, {0.18f, 0.03f}, 0.03f); }, Color(1, 1, 1, 0.5f));
            return paint.Finish(IconName(_icon));
        }
        case Icon::Settings:
            paint.Layer([](Vec2 p) {
                float d = Circle(p, {0, 0}, 0.6f);
                for (int i = 0; i < 8; ++i) {
                    const Vec2 q = Turn(p, static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f);
                    d = std::min(d, Box(q, {0, 0.72f}, {0.14f, 0.18f}, 0.05f));
                }
                return std::max(d, -Circle(p, {0, 0}, 0.26f));
            }, kWhite);
            return paint.Finish(IconName(_icon));
        case Icon::View:
            paint.Layer([](Vec2 p) {
                const float lens = std::max(Circle(p, {0, -0.62f}, 1.04f), Circle(p, {0, 0.62f}, 1.04f));
                const float outline = std::abs(lens) - 0.07f;
                const float iris = std::max(Circle(p, {0, 0}, 0.3f), -Circle(p, {0, 0}, 0.12f));
                return std::min(outline, iris);
            }, kWhite);
            return paint.Finish(IconName(_icon));
        case Icon::Cups:
            paint.Layer([](Vec2 p) {
                const float body = Box(p, {-0.12f, -0.18f}, {0.48f, 0.42f}, 0.14f);
                const float handle = std::max(std::abs(Circle(p, {0.38f, -0.12f}, 0.24f)) - 0.08f, 0.3f - p.x);
                const float saucer = Box(p, {-0.08f, -0.72f}, {0.74f, 0.07f}, 0.07f);
                const float steam = std::min(Stroke(p, {-0.3f, 0.4f}, {-0.22f, 0.78f}, 0.06f), Stroke(p, {0.02f, 0.4f}, {0.1f, 0.78f}, 0.06f));
                return std::min({body, handle, saucer, steam});
            }, kWhite);
            return paint.Finish(IconName(_icon));
        case Icon::Back:
            paint.Layer([](Vec2 p) {
                return std::min({Stroke(p, {0.6f, 0}, {-0.55f, 0}, 0.11f), Stroke(p, {-0.55f, 0}, {-0.08f, 0.48f}, 0.11f),
                                 Stroke(p, {-0.55f, 0}, {-0.08f, -0.48f}, 0.11f)});
            }, kWhite);
            return paint.Finish(IconName(_icon));
        case Icon::Close:
            paint.Layer([](Vec2 p) {
                return std::min(Stroke(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.12f), Stroke(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.12f));
            }, kWhite);
            return paint.Finish(IconName(_icon));
        case Icon::Share:
            paint.Layer([](Vec2 p) {
                const Vec2 a{-0.48f, 0}, b{0.46f, 0.56f}, c{0.46f, -0.56f};
                return std::min({Circle(p, a, 0.21f), Circle(p, b, 0.21f), Circle(p, c, 0.21f), Stroke(p, a, b, 0.07f),
                                 Stroke(p, a, c, 0.07f)});
            }, kWhite);
            return paint.Finish(IconName(_icon));
        case Icon::Coin: {
            const Shape face = [](Vec2 p) { return Circle(p, {0, 0}, 0.94f); };
            paint.Layer(face, Color::FromHex(0xB8862B));
            paint.Layer([](Vec2 p) { return Circle(p, {0, 0.04f}, 0.78f); }, Color::FromHex(0xF2C14E));
            paint.Layer([](Vec2 p) { return std::abs(Circle(p, {0, 0.04f}, 0.55f)) - 0.045f; }, Color::FromHex(0xD99A2B));
            // The shine: a spot up and to the left, and a short arc along the rim.
            paint.Layer([](Vec2 p) { return Circle(p, {-0.34f, 0.38f}, 0.15f); }, Color(1, 0.97f, 0.85f, 0.9f));
            paint.Layer([](Vec2 p) {
                const float arc = std::abs(Circle(p, {0, 0.04f}, 0.68f)) - 0.04f;
                return std::max(arc, std::max(-p.y + 0.25f, p.x - 0.05f));
            }, Color(1, 0.97f, 0.85f, 0.7f));
            return paint.Finish(IconName(_icon));
        }
        case Icon::LoadingCup: {
            const Shape body = [](Vec2 p) { return Box(p, {-0.12f, -0.06f}, {0.56f, 0.56f}, 0.24f); };
            const Shape handle = [](Vec2 p) { return std::max(std::abs(Circle(p, {0.46f, 0.0f}, 0.27f)) - 0.09f, 0.3f - p.x); };
            const Shape saucer = [](Vec2 p) { return Box(p, {-0.1f, -0.74f}, {0.86f, 0.09f}, 0.09f); };
            paint.Outline({body, handle, saucer}, 0.045f, kEspresso);
            paint.Layer(saucer, Color::FromHex(0xF7E7D2));
            paint.Layer(handle, Color::FromHex(0xFFF8EE));
            paint.Layer(body, Color::FromHex(0xFFF8EE));
            // The inside, empty: a cream hollow the coffee rises in.
            paint.Layer([](Vec2 p) {
                return Box(p, {kLoadingHollowX, kLoadingHollowY}, {kLoadingHollowHalfX, kLoadingHollowHalfY}, 0.17f);
            }, Color::FromHex(0xEFDCC4));
            return paint.Finish(IconName(_icon));
        }
        case Icon::LoadingCoffee: {
            // The whole square is the cup's hollow (the image is placed over it).
            const Shape hollow = [](Vec2 p) { return Box(p, {0, 0}, {0.98f, 0.98f}, 0.34f); };
            paint.Layer(hollow, Color::FromHex(0x6B4430));
            // The crema at the top, and a shine down the left of the coffee.
            paint.Layer([&](Vec2 p) { return std::max(hollow(p), 0.72f - p.y); }, Color::FromHex(0xC99A6B));
            paint.Layer([](Vec2 p) { return Box(p, {-0.7f, -0.05f}, {0.09f, 0.55f}, 0.09f); }, Color(1, 1, 1, 0.18f));
            return paint.Finish(IconName(_icon));
        }
        case Icon::Tick:
            paint.Layer([](Vec2 p) {
                return std::min(Stroke(p, {-0.58f, 0.02f}, {-0.16f, -0.42f}, 0.14f), Stroke(p, {-0.16f, -0.42f}, {0.6f, 0.5f}, 0.14f));
            }, kWhite);
            return paint.Finish(IconName(_icon));
    }
    return paint.Finish("icon");
}

}  // namespace

std::shared_ptr<engine::Sprite> Make(Icon _icon, int _size) {
    // Painting is the cost (a signed-distance shape per pixel); the result never changes, so each
    // icon at each size is painted once per process and shared, as the scene's other made art is.
    static std::mutex mutex;
    static std::map<std::pair<Icon, int>, std::shared_ptr<engine::Sprite>> painted;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<engine::Sprite>& sprite = painted[{_icon, _size}];
    // Painted when first drawn: an icon of a window not yet opened costs nothing.
    if (!sprite)
        sprite = engine::Sprite::Create(engine::Texture::Deferred(Side(_size), Side(_size), IconName(_icon),
                                                                  [_icon, _size] { return Paint(_icon, _size)->texture; }),
                                        IconName(_icon));
    return sprite;
}

std::shared_ptr<engine::Sprite> Switch(bool _on, Color _track, Color _knob, int _height, bool _half) {
    const char* name = _half ? "switch_half" : _on ? "switch_on" : "switch_off";
    // Painted when first drawn (the settings window's switches, once it opens).
    auto make = [=] {
        Painter paint(_height, 2);
        const Shape track = [](Vec2 p) { return Box(p, {0, 0}, {1.96f, 0.96f}, 0.96f); };
        paint.Layer(track, _track);
        // A darker inner edge along the track's top, as if it were sunk into the row.
        paint.Layer([&](Vec2 p) { return std::max(std::abs(track(p) + 0.06f) - 0.05f, 0.2f - p.y); }, Color(0, 0, 0, 0.18f));
        const Vec2 at{_half ? 0.0f : _on ? 1.0f : -1.0f, 0.0f};
        paint.Layer([&](Vec2 p) { return Circle(p, at + Vec2(0, -0.1f), 0.78f); }, Color(0, 0, 0, 0.25f));  // the knob's shadow
        paint.Layer([&](Vec2 p) { return Circle(p, at, 0.76f); }, _knob);
        paint.Layer([&](Vec2 p) { return Circle(p, at + Vec2(-0.22f, 0.28f), 0.2f); }, Color(1, 1, 1, 0.45f));
        return paint.Finish(name)->texture;
    };
    return engine::Sprite::Create(engine::Texture::Deferred(Side(_height) * 2, Side(_height), name, make), name);
}

}  // namespace scenes::icons
