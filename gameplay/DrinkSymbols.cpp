/*
 * Decides, point by point, whether a symbol covers a place on a unit tile, and picks the ink that
 * stands out on a drink's colour. Ink tests simple shapes in coordinates centred on the tile;
 * InkFor compares the colour's perceived lightness with a threshold. The functions keep no state
 * and can be called in any order.
 */
#include "gameplay/DrinkSymbols.h"

#include <algorithm>
#include <cmath>

namespace DrinkSymbols {

namespace {

constexpr unsigned kDarkInk = 0x2B1A10;
constexpr unsigned kLightInk = 0xFFF4E3;
// Drinks lighter than this get the dark ink.
constexpr float kInkSwitchLightness = 55.0f;

// Undoes the sRGB curve, because the luminance weights in Lightness apply to linear light.
float Linear(float _c) { return _c <= 0.04045f ? _c / 12.92f : std::pow((_c + 0.055f) / 1.055f, 2.4f); }

// Inside the triangle a-b-c (any winding).
bool InTriangle(float _x, float _y, float _ax, float _ay, float _bx, float _by, float _cx, float _cy) {
    auto side = [](float px, float py, float x1, float y1, float x2, float y2) {
        return (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2);
    };
    const float d1 = side(_x, _y, _ax, _ay, _bx, _by);
    const float d2 = side(_x, _y, _bx, _by, _cx, _cy);
    const float d3 = side(_x, _y, _cx, _cy, _ax, _ay);
    // A point inside lies on the same side of all three edges, whichever way the corners run. A
    // zero, on an edge, counts as inside.
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Distance from (x, y) to the segment a-b.
float ToSegment(float _x, float _y, float _ax, float _ay, float _bx, float _by) {
    const float dx = _bx - _ax, dy = _by - _ay;
    // The clamp keeps the nearest point on the segment, which gives strokes round ends. The two
    // ends must differ, or this divides by zero.
    const float t = std::clamp(((_x - _ax) * dx + (_y - _ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(_x - (_ax + t * dx), _y - (_ay + t * dy));
}

}  // namespace

bool Ink(Symbol _symbol, float _u, float _v) {
    // Centred coordinates: (0, 0) in the middle of the tile, ±0.5 at its edges.
    const float x = _u - 0.5f, y = _v - 0.5f;
    const float r = std::hypot(x, y);
    constexpr float kStroke = 0.1f;  // half the width of a line
    constexpr float kReach = 0.5f - kMargin;
    switch (_symbol) {
        case Symbol::NONE: return false;
        case Symbol::DOT: return r < 0.27f;
        case Symbol::RING: return r > 0.2f && r < 0.35f;
        case Symbol::BAR: return std::abs(y) < 0.12f && std::abs(x) < kReach;
        case Symbol::PILLAR: return std::abs(x) < 0.12f && std::abs(y) < kReach;
        case Symbol::PLUS: return (std::abs(x) < kStroke || std::abs(y) < kStroke) && std::max(std::abs(x), std::abs(y)) < kReach;
        case Symbol::CROSS: {
            constexpr float kArm = 0.25f;
            // The round ends carry the arms from 0.25 to 0.35 from the centre along each axis.
            return ToSegment(x, y, -kArm, -kArm, kArm, kArm) < kStroke || ToSegment(x, y, -kArm, kArm, kArm, -kArm) < kStroke;
        }
        case Symbol::SQUARE: return std::max(std::abs(x), std::abs(y)) < 0.28f;
        case Symbol::FRAME: {
            const float m = std::max(std::abs(x), std::abs(y));
            return m < 0.34f && m > 0.2f;
        }
        case Symbol::TRIANGLE: return InTriangle(x, y, -0.35f, -0.3f, 0.35f, -0.3f, 0.0f, 0.35f);
        case Symbol::DIAMOND: return std::abs(x) + std::abs(y) < 0.36f;
        case Symbol::CHEVRON:
            return ToSegment(x, y, -0.26f, 0.14f, 0.0f, -0.16f) < kStroke || ToSegment(x, y, 0.0f, -0.16f, 0.26f, 0.14f) < kStroke;
        // Taking the absolute x folds both dots onto one circle test; centres at ±0.2 and radius
        // 0.15 leave a gap of 0.1.
        case Symbol::TWO_DOTS: return std::hypot(std::abs(x) - 0.2f, y) < 0.15f;
    }
    // Reached only by a value outside the listed symbols; it draws nothing.
    return false;
}

// CIE L*, from 0 for black to 100 for white. Mid grey (0.5 in each channel) gives about 53, just
// under the switch, so it gets the light ink.
float Lightness(const engine::Color& _c) {
    const float y = 0.2126729f * Linear(_c.r) + 0.7151522f * Linear(_c.g) + 0.0721750f * Linear(_c.b);
    // Near black a straight line replaces the cube root; both give a lightness of 8 where they
    // meet.
    const float f = y > 216.0f / 24389.0f ? std::cbrt(y) : (24389.0f / 27.0f * y + 16.0f) / 116.0f;
    return 116.0f * f - 16.0f;
}

engine::Color InkFor(const engine::Color& _drink) {
    return engine::Color::FromHex(Lightness(_drink) >= kInkSwitchLightness ? kDarkInk : kLightInk);
}

}  // namespace DrinkSymbols
