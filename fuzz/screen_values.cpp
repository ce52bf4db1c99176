// The screen values of the command line: --size WxH, --safe-area x,y,w,h (and the anchors a notch
// panel takes from it) and --os-description (the Android API level read from it). The first byte
// picks the reader; for the safe area the next four give the screen's size.
#include "framework/notch/NotchClient.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "frontend/Window.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    if (size < 5) return 0;
    const int screenW = (data[1] | data[2] << 8) % 5000;
    const int screenH = (data[3] | data[4] << 8) % 5000;
    const std::string value = cafe::fuzz::Text(data + 5, size - 5);
    switch (data[0] % 3) {
        case 0: {
            int w = -1, h = -1;
            if (frontend::ParseSize(value, w, h)) {
                FUZZ_CHECK(w >= 1 && w <= 8192 && h >= 1 && h <= 8192);
                FUZZ_CHECK(value.find_first_not_of("0123456789xX") == std::string::npos);
            } else {
                FUZZ_CHECK(w == -1 && h == -1);
            }
            break;
        }
        case 1: {
            engine::SafeArea area{-1, -1, -1, -1};
            const Brelk::Notch::SafeAreaRead r = Brelk::Notch::ParseSafeArea(value, screenW, screenH, area);
            if (r != Brelk::Notch::SafeAreaRead::Ok) {
                FUZZ_CHECK(area.x == -1 && area.width == -1);
                break;
            }
            FUZZ_CHECK(value.find_first_not_of("0123456789,") == std::string::npos);
            FUZZ_CHECK(area.x >= 0 && area.y >= 0 && area.width >= 1 && area.height >= 1);
            FUZZ_CHECK(area.x + area.width <= static_cast<float>(screenW) &&
                       area.y + area.height <= static_cast<float>(screenH));
            // The panel fitted to it stays on the screen.
            const Brelk::Notch::SafeAnchors a = Brelk::Notch::SafeAreaAnchors(area, screenW, screenH, "");
            FUZZ_CHECK(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= 1.0001f && a.max.y <= 1.0001f);
            FUZZ_CHECK(a.min.x < a.max.x && a.min.y < a.max.y);
            break;
        }
        case 2: {
            const std::optional<int> level = Brelk::Notch::ApiLevelFromDescription(value);
            // At most three characters are read: a level has at most three digits (or a sign and two).
            if (level) FUZZ_CHECK(*level >= -99 && *level <= 999);
            const float f = Brelk::Notch::TopFactorFor(value);
            FUZZ_CHECK(f == 1.0f || (f == 0.95f && level && (*level == 26 || *level == 27)));
            const Brelk::Notch::SafeAnchors a = Brelk::Notch::SafeAreaAnchors(
                {0, 0, static_cast<float>(screenW), static_cast<float>(screenH)}, screenW, screenH, value);
            FUZZ_CHECK(std::isfinite(a.min.x) && std::isfinite(a.max.y) && a.max.y <= 1.0f);
            break;
        }
    }
    return 0;
}
