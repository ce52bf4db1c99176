// The desktop icon drawn in code: at every size a desktop asks for, a transparent outside, the
// terracotta tile, and the cup's layers where a person sees them.
#include "app/icon/AppIcon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using cafe::AppIconColors;
using cafe::DrawAppIcon;
using cafe::DrawMaskableAppIcon;
using engine::Color;

namespace {

// The pixel under a point of the design (x to the right, y downwards, 0..1 across the icon).
Color At(const engine::Texture& icon, float x, float y) {
    const int n = icon.width();
    const int px = std::min(n - 1, static_cast<int>(x * static_cast<float>(n)));
    const int row = std::min(n - 1, static_cast<int>(y * static_cast<float>(n)));
    return icon.GetPixel(px, n - 1 - row);  // textures keep row 0 at the bottom
}

float Distance(Color a, Color b) {
    return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

// The name of the palette colour nearest to `c`.
std::string Nearest(Color c) {
    const auto& p = AppIconColors();
    const std::vector<std::pair<std::string, Color>> named{
        {"tile", p.tile}, {"tile", p.tileShade}, {"cup", p.cup},     {"cup", p.cupShade},
        {"foam", p.foam}, {"coffee", p.coffee},  {"syrup", p.syrup}, {"steam", p.steam}};
    std::string best;
    float bestDistance = 1e9f;
    for (const auto& [name, colour] : named)
        if (const float d = Distance(c, colour); d < bestDistance) bestDistance = d, best = name;
    return best;
}

class AppIconSizes : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSizes, TransparentOutsideTheTileAndOpaqueInside) {
    const int n = GetParam();
    const auto icon = DrawAppIcon(n);
    ASSERT_EQ(icon->width(), n);
    ASSERT_EQ(icon->height(), n);
    for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
        EXPECT_EQ(icon->GetPixel(x, y).a, 0) << "corner " << x << "," << y;
    EXPECT_EQ(At(*icon, 0.5f, 0.5f).a, 1) << "centre";
    EXPECT_EQ(At(*icon, 0.1f, 0.5f).a, 1) << "left edge of the tile";
}

TEST_P(AppIconSizes, ShowsTheLayeredCupOnTheTile) {
    const int n = GetParam();
    const auto icon = DrawAppIcon(n);
    struct Spot {
        float x, y;
        const char* expected;
        int fromSize;  // the smallest size where the spot is more than a blur of its neighbours
    };
    for (const Spot& s :
         {Spot{0.12f, 0.5f, "tile", 16}, Spot{0.45f, 0.6f, "coffee", 16}, Spot{0.45f, 0.71f, "syrup", 32},
          Spot{0.45f, 0.44f, "foam", 32}, Spot{0.2f, 0.79f, "cup", 32}}) {
        if (n < s.fromSize) continue;
        EXPECT_EQ(Nearest(At(*icon, s.x, s.y)), s.expected) << "at " << s.x << "," << s.y;
    }
}

TEST_P(AppIconSizes, EdgesAreSmoothed) {
    const int n = GetParam();
    const auto icon = DrawAppIcon(n);
    int partial = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (const float a = icon->GetPixel(x, y).a; a > 0 && a < 1) ++partial;
    EXPECT_GT(partial, 4) << "the tile's rounded corners blend into the transparent outside";
}

INSTANTIATE_TEST_SUITE_P(DesktopSizes, AppIconSizes, ::testing::Values(16, 32, 48, 64, 128, 256, 512));

TEST(AppIcon, SteamRisesAboveTheCupOnlyWhereThereIsRoomForIt) {
    // On the middle wisp, a little above the rim: the steam's light colour over the tile at 64 px,
    // the bare tile at 16 px.
    const Color tile = AppIconColors().tile;
    EXPECT_GT(Distance(At(*DrawAppIcon(64), 0.474f, 0.29f), tile), 0.5f);
    EXPECT_EQ(Nearest(At(*DrawAppIcon(16), 0.474f, 0.29f)), "tile");
}

TEST(AppIcon, TheMaskableIconIsOpaqueToItsEdgesWithTheCupInsideTheSafeCircle) {
    const int n = 192;
    const auto icon = DrawMaskableAppIcon(n);
    ASSERT_EQ(icon->width(), n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) ASSERT_EQ(icon->GetPixel(x, y).a, 1) << "at " << x << "," << y;
    EXPECT_EQ(Nearest(At(*icon, 0.0f, 0.0f)), "tile");
    // The cup's layers, moved towards the centre: each spot of the design at 0.5 + (s - 0.5) x scale,
    // all within the circle of radius 0.4 a launcher's mask keeps.
    const float k = cafe::kMaskableScale;
    struct Spot {
        float x, y;
        const char* expected;
    };
    for (const Spot& s : {Spot{0.45f, 0.6f, "coffee"}, Spot{0.45f, 0.71f, "syrup"}, Spot{0.45f, 0.44f, "foam"},
                          Spot{0.2f, 0.79f, "cup"}}) {
        const float x = 0.5f + (s.x - 0.5f) * k, y = 0.5f + (s.y - 0.5f) * k;
        EXPECT_LT(std::hypot(x - 0.5f, y - 0.5f), 0.4f) << s.expected;
        EXPECT_EQ(Nearest(At(*icon, x, y)), s.expected) << "at " << x << "," << y;
    }
}

}  // namespace
