#include "scene/CupLooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace scenes {

namespace {

using engine::Color;
using engine::Vec2;

// The texture: two cells across, four down. A cell: the outside in rows 0..95 (a texel of margin
// all round, so that filtering never reaches a neighbour), the swatches in rows 98..111: inside,
// handle and extra (64 texels each), then the saucer's plate to rim in the last 64.
constexpr int kCellW = 256, kCellH = 112, kColumns = 2;
constexpr int kWidth = kCellW * kColumns, kHeight = kCellH * (kCupLookDesigns / kColumns);
constexpr float kOutsideW = kCellW - 3.0f, kOutsideH = 93.0f;
constexpr float kSwatchY = 106.0f;
constexpr float kSaucerX = 192.0f, kSaucerW = 61.0f;  // the saucer's swatch: its middle to its edge
constexpr float kPi = std::numbers::pi_v<float>;

Vec2 CellOrigin(int _design) {
    const int d = _design >= 0 && _design < kCupLookDesigns ? _design : 0;
    const int column = d % kColumns;
    const int row = d / kColumns;
    return {static_cast<float>(column) * kCellW, static_cast<float>(row) * kCellH};
}

// ---------------------------------------------------------------- painting helpers

constexpr Color Hex(unsigned _rgb, float _a = 1.0f) {
    return {static_cast<float>((_rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((_rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(_rgb & 0xFF) / 255.0f, _a};
}
inline Color Mix(const Color& _a, const Color& _b, float _t) {
    if (!(_t > 0.0f)) return _a;
    if (_t >= 1.0f) return _b;
    return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, _a.a + (_b.a - _a.a) * _t};
}
float Smooth(float _e0, float _e1, float _x) {
    const float t = std::clamp((_x - _e0) / (_e1 - _e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// 1 inside [_a, _b], 0 outside, over a soft edge of `_soft`.
float Band(float _x, float _a, float _b, float _soft = 0.012f) { return Smooth(_a - _soft, _a + _soft, _x) - Smooth(_b - _soft, _b + _soft, _x); }
// A value in 0..1 for a lattice point (an integer hash: cheap, and the same on every platform).
float Hash(float _x, float _y) {
    std::uint32_t h = static_cast<std::uint32_t>(static_cast<std::int32_t>(_x)) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(static_cast<std::int32_t>(_y)) * 0xD8163841u;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}
// Smooth value noise in 0..1.
float Noise(float _x, float _y) {
    const float ix = std::floor(_x), iy = std::floor(_y), fx = _x - ix, fy = _y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
// A grid of round dots `_step` apart (world units), every other row shifted: 1 inside a dot.
float Dots(float _across, float _up, float _step, float _radius) {
    const float row = std::floor(_up / _step);
    const float shift = std::fmod(row, 2.0f) * 0.5f * _step;
    const float cx = (std::floor((_across + shift) / _step) + 0.5f) * _step - shift;
    const float cy = (row + 0.5f) * _step;
    const float d = std::hypot(_across - cx, _up - cy);
    return 1.0f - Smooth(_radius - 0.006f, _radius + 0.006f, d);
}

// A point of a design's outside: the turn u (0..1), the height v (0..1), and the same in world units.
struct At {
    float u, v, across, up;
};

struct Look {
    Color (*outside)(const At&);
    Color inside, handle, extra;
    bool clear = false;  // glass: seen through from both sides (its inside wears the outside's look)
    Color saucer = Hex(0xFFF8EE), saucerRim = Hex(0xFFF8EE);  // for a design that stands on one
};

// The designs, in shelf order: each a colour scheme a player tells apart at a glance.
const std::array<Look, kCupLookDesigns>& Looks() {
    static const std::array<Look, kCupLookDesigns> looks{{
        // A glazed teal mug, dipped: cream clay at the foot, a white rim with a wavy edge.
        {[](const At& _p) {
             const float rim = 0.9f + 0.018f * std::sin(_p.u * 2 * kPi * 9);
             Color c = Mix(Hex(0x1F7A70), Hex(0x2A9D8F), Smooth(0.06f, 0.4f, _p.v));
             c = Mix(c, Hex(0x3BB3A4), 0.35f * Noise(_p.across * 9, _p.up * 3));
             c = Mix(c, Hex(0xFFF8EE), Smooth(rim - 0.01f, rim + 0.01f, _p.v));
             return Mix(c, Hex(0xE3CFB4), 1 - Smooth(0.04f, 0.06f, _p.v));
         },
         Hex(0xFFF8EE), Hex(0x2A9D8F), Hex(0xFFF8EE)},
        // A tall clear glass with a latte macchiato: espresso, milk, foam; glass above and a glint.
        {[](const At& _p) {
             Color c = Hex(0xE4EEEC, 0.0f);
             c = Mix(c, Hex(0xF7EEDF, 0.0f), Band(_p.v, 0.03f, 0.74f));
             c = Mix(c, Hex(0xD9B48C, 0.0f), Band(_p.v, 0.03f, 0.6f, 0.03f));
             c = Mix(c, Hex(0x5A3522, 0.0f), Band(_p.v, 0.03f, 0.3f, 0.02f));
             c = Mix(c, Hex(0xFFFFFF, 0.55f), Band(_p.u, 0.69f, 0.71f, 0.008f) * Band(_p.v, 0.06f, 0.94f));
             return Mix(c, Hex(0xFFFFFF, 0.6f), Smooth(0.965f, 0.985f, _p.v));
         },
         Hex(0xEEF3F1, 0.0f), Hex(0xEEF3F1), Hex(0xEEF3F1), true},
        // A kraft paper cup with a printed sleeve: terracotta, a cream wave and beans; a white rolled rim.
        {[](const At& _p) {
             Color c = Mix(Hex(0xCFA57A), Hex(0xBE9268), 0.5f * Noise(_p.across * 60, _p.up * 2));
             const float sleeve = Band(_p.v, 0.29f, 0.67f, 0.006f);
             const float wave = Band(_p.up - 0.03f * std::sin(_p.across * 22), 0.52f, 0.58f, 0.008f);
             Color print = Mix(Hex(0xC8553D), Hex(0xF7E7D2), wave);
             print = Mix(print, Hex(0x3B2A20), Dots(_p.across, _p.up - 0.05f, 0.16f, 0.03f) * Band(_p.v, 0.32f, 0.42f));
             c = Mix(c, print, sleeve);
             return Mix(c, Hex(0xFFF8EE), Smooth(0.95f, 0.965f, _p.v));
         },
         Hex(0xF3E9DA), Hex(0xCFA57A), Hex(0xCFA57A)},
        // A pastel pink tulip cup with white dots and a gold rim.
        {[](const At& _p) {
             Color c = Mix(Hex(0xF2B8C6), Hex(0xFFFFFF), Dots(_p.across, _p.up, 0.14f, 0.032f));
             c = Mix(c, Hex(0xD9A640), Band(_p.v, 0.12f, 0.145f, 0.006f));
             return Mix(c, Hex(0xD9A640), Smooth(0.925f, 0.94f, _p.v));
         },
         Hex(0xFFF8EE), Hex(0xF2B8C6), Hex(0xD9A640)},
        // A classic white cappuccino cup with a caramel and an espresso stripe under a gold rim.
        {[](const At& _p) {
             Color c = Mix(Hex(0xFFF8EE), Hex(0xF1E6D6), Smooth(0.0f, 0.3f, 0.3f - _p.v));
             c = Mix(c, Hex(0xE08A1E), Band(_p.v, 0.66f, 0.74f, 0.008f));
             c = Mix(c, Hex(0x3B2A20), Band(_p.v, 0.79f, 0.82f, 0.006f));
             return Mix(c, Hex(0xD9A640), Smooth(0.965f, 0.975f, _p.v));
         },
         Hex(0xFFF3E3), Hex(0xFFF8EE), Hex(0xFFF8EE), false, Hex(0xFFF8EE), Hex(0xD9A640)},
        // A small dark red espresso cup, a glossy streak and a cream lip.
        {[](const At& _p) {
             Color c = Mix(Hex(0x7A1F22), Hex(0xA8322E), Smooth(0.0f, 0.8f, _p.v));
             c = Mix(c, Hex(0xC94A42), 0.5f * Band(_p.u, 0.66f, 0.7f, 0.02f));
             return Mix(c, Hex(0xF7E7D2), Smooth(0.9f, 0.92f, _p.v));
         },
         Hex(0xF7E7D2), Hex(0x8E2B2B), Hex(0x8E2B2B)},
        // A mason jar of iced coffee with ice, a silver screw lid (and a red straw, the extra).
        {[](const At& _p) {
             Color c = Hex(0xE8F0EE, 0.0f);
             c = Mix(c, Hex(0x6B4027, 0.0f), Band(_p.v, 0.04f, 0.7f, 0.01f));
             const float ice = (1 - Smooth(0.08f, 0.1f, std::max(std::abs(std::fmod(_p.across + 10, 0.3f) - 0.15f),
                                                                   std::abs(std::fmod(_p.up, 0.22f) - 0.11f)))) *
                               Band(_p.v, 0.42f, 0.68f);
             c = Mix(c, Hex(0xC9AE98, 0.0f), 0.8f * ice);
             c = Mix(c, Hex(0xFFFFFF, 0.5f), Band(_p.u, 0.68f, 0.7f, 0.008f) * Band(_p.v, 0.06f, 0.82f));
             return Mix(c, Mix(Hex(0xB9BEC4), Hex(0xE2E5E8), Band(std::fmod(_p.up, 0.04f), 0.0f, 0.02f, 0.004f)),
                        Smooth(0.862f, 0.872f, _p.v));
         },
         Hex(0xE8F0EE, 0.0f), Hex(0xB9BEC4), Hex(0xD64541), true},
        // A brushed-steel thermos with a teal band and a dark cap.
        {[](const At& _p) {
             Color c = Mix(Hex(0xB2B8BE), Hex(0xC9CED3), Noise(_p.across * 4, _p.up * 90));
             c = Mix(c, Hex(0x2A9D8F), Band(_p.v, 0.25f, 0.6f, 0.006f));
             c = Mix(c, Hex(0xF7E7D2), Band(_p.v, 0.41f, 0.44f, 0.004f));
             return Mix(c, Hex(0x4E545B), Smooth(0.925f, 0.935f, _p.v));
         },
         Hex(0x8E959C), Hex(0x4E545B), Hex(0x4E545B)},
    }};
    return looks;
}

// The locked look of a colour: greyed and dimmed.
Color Dim(const Color& _c) {
    const float grey = 0.3f * _c.r + 0.59f * _c.g + 0.11f * _c.b;
    auto one = [&](float _x) { return 0.04f + 0.42f * (grey + (_x - grey) * 0.7f); };
    return {one(_c.r), one(_c.g), one(_c.b), 1.0f};
}

// How much of a lock (world units from its middle) covers a point: a body and a shackle above it.
float Lock(float _x, float _y) {
    const float bx = std::abs(_x) - 0.1f, by = std::abs(_y + 0.04f) - 0.075f;
    const float body = std::hypot(std::max(bx + 0.02f, 0.0f), std::max(by + 0.02f, 0.0f)) + std::min(std::max(bx, by), 0.0f) - 0.02f;
    const float ring = std::abs(std::hypot(_x, _y - 0.04f) - 0.065f) - 0.018f;
    const float shackle = _y > 0.03f ? ring : std::max(ring, std::abs(_x) < 0.047f || std::abs(_x) > 0.083f ? 1.0f : -1.0f);
    const float keyhole = std::hypot(_x, _y + 0.03f) - 0.018f;
    const float lock = std::min(std::max(body, -keyhole), shackle);
    return 1.0f - Smooth(-0.006f, 0.006f, lock);
}

}  // namespace

Vec2 CupLookUv(int _design, CupSurface _surface, Vec2 _at) {
    const Vec2 o = CellOrigin(_design);
    Vec2 p{0.0f, 0.0f};
    switch (_surface) {
        case CupSurface::Outside:
            p = {o.x + 1.5f + std::clamp(_at.x, 0.0f, 1.0f) * kOutsideW, o.y + 1.5f + std::clamp(_at.y, 0.0f, 1.0f) * kOutsideH};
            break;
        case CupSurface::Inside: p = {o.x + 32.0f, o.y + kSwatchY}; break;
        case CupSurface::Handle: p = {o.x + 96.0f, o.y + kSwatchY}; break;
        case CupSurface::Extra: p = {o.x + 160.0f, o.y + kSwatchY}; break;
        case CupSurface::Saucer: p = {o.x + kSaucerX + 1.5f + std::clamp(_at.x, 0.0f, 1.0f) * kSaucerW, o.y + kSwatchY}; break;
    }
    return {p.x / static_cast<float>(kWidth), p.y / static_cast<float>(kHeight)};
}

CupLookTextures PaintCupLooks(const std::vector<CupLookShape>& _shapes) {
    CupLookTextures t;
    t.open = std::make_shared<engine::Texture>(kWidth, kHeight, Color(0, 0, 0, 1));
    t.open->name = "cup designs";
    t.locked = std::make_shared<engine::Texture>(kWidth, kHeight, Color(0, 0, 0, 1));
    t.locked->name = "cup designs locked";
    for (int d = 0; d < kCupLookDesigns; ++d) {
        const Look& look = Looks()[static_cast<size_t>(d)];
        const CupLookShape shape = static_cast<size_t>(d) < _shapes.size() ? _shapes[static_cast<size_t>(d)] : CupLookShape{};
        const float around = 2 * kPi * std::max(shape.radius, 0.01f), tall = std::max(shape.height, 0.01f);
        const Vec2 o = CellOrigin(d);
        const int ox = static_cast<int>(o.x), oy = static_cast<int>(o.y);
        for (int y = 0; y < 97; ++y) {
            const float v = std::clamp((static_cast<float>(y) - 1.0f) / kOutsideH, 0.0f, 1.0f);
            for (int x = 0; x < kCellW; ++x) {
                const float u = std::clamp((static_cast<float>(x) - 1.0f) / kOutsideW, 0.0f, 1.0f);
                const Color c = look.outside({u, v, u * around, v * tall});
                t.open->SetPixel(ox + x, oy + y, c);
                Color dim = Dim(c);
                // The lock on the front (a quarter turn past the far side, u = 0.75), half-way up.
                const float lx = (u - 0.75f) * around, ly = (v - 0.5f) * tall;
                if (std::abs(lx) < 0.15f && std::abs(ly) < 0.15f) dim = Mix(dim, Hex(0xF7E7D2), 0.9f * Lock(lx, ly));
                t.locked->SetPixel(ox + x, oy + y, dim);
            }
        }
        const Color swatches[3] = {look.inside, look.handle, look.extra};
        for (int s = 0; s < 3; ++s)
            for (int y = 98; y < kCellH; ++y)
                for (int x = s * 64; x < (s + 1) * 64; ++x) {
                    t.open->SetPixel(ox + x, oy + y, swatches[s]);
                    t.locked->SetPixel(ox + x, oy + y, Dim(swatches[s]));
                }
        // The saucer: its plate, a soft shade where the cup's foot stands, then a rim of its own colour.
        for (int x = static_cast<int>(kSaucerX); x < kCellW; ++x) {
            const float r = std::clamp((static_cast<float>(x) - kSaucerX - 1.0f) / kSaucerW, 0.0f, 1.0f);
            Color c = Mix(look.saucer, Mix(look.saucer, Hex(0x3B2A20), 0.35f), 0.4f * Band(r, 0.5f, 0.62f, 0.05f));
            c = Mix(c, look.saucerRim, Smooth(0.88f, 0.9f, r));
            for (int y = 98; y < kCellH; ++y) {
                t.open->SetPixel(ox + x, oy + y, c);
                t.locked->SetPixel(ox + x, oy + y, Dim(c));
            }
        }
    }
    t.open->Apply();
    t.locked->Apply();
    return t;
}

bool CupLookIsClear(int _design) {
    return _design >= 0 && _design < kCupLookDesigns && Looks()[static_cast<size_t>(_design)].clear;
}

}  // namespace scenes
