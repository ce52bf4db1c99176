#include "app/icon/AppIcon.h"

#include "scene/MainLayout.h"
#include "scene/MainSceneData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cafe {
namespace {

using engine::Color;

constexpr int kSamples = 4;  // per axis and pixel

// The picture lives in a unit square, x to the right and y downwards (as it is designed), 0..1.
struct Point {
    float x, y;
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Paints `c` over `dst` (straight alpha).
Color Over(Color dst, Color c) {
    const float a = c.a + dst.a * (1 - c.a);
    if (a <= 0) return Color::Clear();
    auto mix = [&](float s, float d) { return (s * c.a + d * dst.a * (1 - c.a)) / a; };
    return {mix(c.r, dst.r), mix(c.g, dst.g), mix(c.b, dst.b), a};
}

// A rounded rectangle [x0,x1] x [y0,y1] with corner radius r.
bool InRoundedRect(Point p, float x0, float y0, float x1, float y1, float r) {
    if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return false;
    const float cx = std::clamp(p.x, x0 + r, x1 - r);
    const float cy = std::clamp(p.y, y0 + r, y1 - r);
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= r * r;
}

bool InEllipse(Point p, float cx, float cy, float rx, float ry) {
    const float dx = (p.x - cx) / rx, dy = (p.y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// The cup: a bowl from kRimY down to kFootY, narrowing towards its rounded foot.
constexpr float kCupX = 0.45f, kRimY = 0.38f, kFootY = 0.76f, kRimHalf = 0.25f, kFootHalf = 0.17f;
constexpr float kWall = 0.035f;

float CupHalfWidth(float y) {
    const float t = Clamp01((y - kRimY) / (kFootY - kRimY));
    // Straight sides that round off over the last quarter, like a porcelain bowl.
    const float straight = kRimHalf + (kFootHalf - kRimHalf) * t;
    const float round = t > 0.75f ? std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.75f) / 0.25f, 2.0f))) : 1.0f;
    return straight * (0.55f + 0.45f * round);
}

bool InCup(Point p) {
    return p.y >= kRimY && p.y <= kFootY && std::abs(p.x - kCupX) <= CupHalfWidth(p.y);
}

// The inside of the cup, where the drink shows: the cup less its wall, below the rim's lip.
bool InDrink(Point p) {
    return p.y >= kRimY + kWall * 0.8f && p.y <= kFootY - kWall && std::abs(p.x - kCupX) <= CupHalfWidth(p.y) - kWall;
}

bool InHandle(Point p) {
    const float cx = kCupX + kRimHalf - 0.02f, cy = 0.52f;
    const float d = std::hypot((p.x - cx) / 1.0f, (p.y - cy) / 1.15f);
    return p.x > cx - 0.02f && d <= 0.115f && d >= 0.065f;
}

// A wisp of steam: a thick sine line rising from the rim, fading towards its top.
float SteamAlpha(Point p, float baseX) {
    constexpr float top = 0.12f, bottom = 0.32f;
    if (p.y < top || p.y > bottom) return 0;
    const float t = (bottom - p.y) / (bottom - top);  // 0 at the rim, 1 at the top
    const float x = baseX + 0.03f * std::sin(t * 2 * std::numbers::pi_v<float>);
    const float half = 0.018f * (1 - 0.4f * t);
    if (std::abs(p.x - x) > half) return 0;
    return 0.85f * (1 - t * t);
}

Color Sample(Point p, const AppIconPalette& c, bool steam) {
    Color out = Color::Clear();
    // The tile: the machine's enamel, darker towards the bottom.
    if (!InRoundedRect(p, 0.03f, 0.03f, 0.97f, 0.97f, 0.2f)) return out;
    out = engine::Lerp(c.tile, c.tileShade, Clamp01((p.y - 0.3f) / 0.7f));
    // The saucer under the cup, with its shadowed underside.
    if (InEllipse(p, kCupX, 0.80f, 0.36f, 0.075f)) out = Over(out, c.cupShade);
    if (InEllipse(p, kCupX, 0.785f, 0.35f, 0.06f)) out = Over(out, c.cup);
    if (InHandle(p)) out = Over(out, p.y > 0.56f ? c.cupShade : c.cup);
    if (InCup(p)) {
        // Porcelain, shaded on its right side.
        out = Over(out, (p.x - kCupX) > CupHalfWidth(p.y) * 0.55f ? c.cupShade : c.cup);
        if (InDrink(p)) {
            // The layers poured: syrup at the bottom, coffee, milk foam on top.
            const float t = (p.y - kRimY) / (kFootY - kRimY);
            out = t < 0.3f ? c.foam : (t < 0.72f ? c.coffee : c.syrup);
        }
    }
    if (steam)
        for (const float x : {kCupX - 0.1f, kCupX, kCupX + 0.1f})
            if (const float a = SteamAlpha(p, x); a > 0) out = Over(out, {c.steam.r, c.steam.g, c.steam.b, a});
    return out;
}

}  // namespace

const AppIconPalette& AppIconColors() {
    static const AppIconPalette palette = [] {
        namespace colors = MainLayout::colors;
        const auto& drinks = MainSceneData::Drinks();
        const auto drink = [&](int id) { return Color::FromHex(drinks.at(static_cast<size_t>(id)).colorHex); };
        const auto named = [&](const char* name) {
            const auto it = std::find_if(drinks.begin(), drinks.end(), [&](const auto& d) { return d.name == name; });
            return it != drinks.end() ? Color::FromHex(it->colorHex) : drink(MainSceneData::kCoffee);
        };
        return AppIconPalette{
            .tile = Color::FromHex(colors::kMachine),
            .tileShade = Color::FromHex(colors::kMachineHead),
            .cup = Color::FromHex(colors::kCup),
            .cupShade = Color::FromHex(colors::kMetal),
            .foam = drink(MainSceneData::kSecondMilk),
            .coffee = drink(MainSceneData::kCoffee),
            .syrup = named("Caramel"),
            .steam = Color::FromHex(colors::kUiText),
        };
    }();
    return palette;
}

namespace {

// The icon at `size` pixels. `scale` shrinks the design about the centre; `background`, when opaque,
// fills the whole square beneath it (a maskable icon's bleed).
std::shared_ptr<engine::Texture> Draw(int size, float scale, Color background) {
    size = std::max(1, size);
    auto icon = std::make_shared<engine::Texture>(size, size, Color::Clear());
    icon->name = "app_icon";
    const AppIconPalette& palette = AppIconColors();
    const bool steam = size * scale >= 32;
    const float step = 1.0f / static_cast<float>(size * kSamples);
    for (int row = 0; row < size; ++row) {
        for (int x = 0; x < size; ++x) {
            // Premultiplied sums, so that transparent samples do not darken the edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point q{(static_cast<float>(x * kSamples + sx) + 0.5f) * step,
                                  (static_cast<float>(row * kSamples + sy) + 0.5f) * step};
                    const Point p{(q.x - 0.5f) / scale + 0.5f, (q.y - 0.5f) / scale + 0.5f};
                    const Color s = Over(background, Sample(p, palette, steam));
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            const Color px = a > 0 ? Color{r / a, g / a, b / a, a / (kSamples * kSamples)} : Color::Clear();
            icon->SetPixel(x, size - 1 - row, px);  // the design's top row is the texture's last
        }
    }
    icon->Apply();
    return icon;
}

}  // namespace

std::shared_ptr<engine::Texture> DrawAppIcon(int size) { return Draw(size, 1.0f, Color::Clear()); }

std::shared_ptr<engine::Texture> DrawMaskableAppIcon(int size) {
    return Draw(size, kMaskableScale, AppIconColors().tile);
}

}  // namespace cafe
