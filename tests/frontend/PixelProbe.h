// Reading colours out of a drawn picture, for the frontend's tests.
#pragma once

#include "frontend/Capture.h"

#include "engine/core/Math.h"

#include <cmath>

namespace probe {

// A mean colour, components in 0..1.
struct Mean {
    float r = 0, g = 0, b = 0;
    float DistanceTo(const Mean& o) const {
        return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
    }
};

// The mean colour of the (2 half + 1)-pixel square around `centre`.
inline Mean MeanAround(const frontend::RgbaImage& img, engine::Vec2 centre, int half) {
    Mean m;
    int n = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
        for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
            auto p = img.At(x, y);
            m.r += p.r / 255.0f;
            m.g += p.g / 255.0f;
            m.b += p.b / 255.0f;
            ++n;
        }
    if (n) m = {m.r / static_cast<float>(n), m.g / static_cast<float>(n), m.b / static_cast<float>(n)};
    return m;
}

}  // namespace probe
