/*
 * Reads a safe area from text and keeps the engine's screen reporting a scaled copy of one.
 * ParseSafeArea only validates and converts; SimulateSafeArea stores an area with its reference
 * size in the engine's SimulatedSafeArea system, whose Tick applies it again at each FrameStart.
 */
#include "framework/notch/SafeAreaSimulation.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace Brelk::Notch {

SafeAreaRead ParseSafeArea(std::string_view _text, int _width, int _height, engine::SafeArea& _out) {
    std::array<std::uint64_t, 4> v{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            if (at >= _text.size() || _text[at] != ',') return SafeAreaRead::NotFourNumbers;
            ++at;
        }
        const char* first = _text.data() + at;
        const char* last = _text.data() + _text.size();
        // The end test must come first, since reading *first at the end of the text would go past
        // the view.
        if (first == last || *first < '0' || *first > '9') return SafeAreaRead::NotFourNumbers;
        const auto [end, error] = std::from_chars(first, last, v[i], 10);
        // A number too long for 64 bits is still well formed, so it counts as outside the screen,
        // whatever follows it.
        if (error == std::errc::result_out_of_range) return SafeAreaRead::OutsideScreen;
        if (error != std::errc()) return SafeAreaRead::NotFourNumbers;
        at = static_cast<std::size_t>(end - _text.data());
    }
    if (at != _text.size()) return SafeAreaRead::NotFourNumbers;
    const auto [x, y, w, h] = v;
    if (w == 0 || h == 0) return SafeAreaRead::Empty;
    const auto width = static_cast<std::uint64_t>(_width > 0 ? _width : 0);
    const auto height = static_cast<std::uint64_t>(_height > 0 ? _height : 0);
    // Subtracting avoids the wrap-around that x + w could have, and width - x cannot go below zero
    // once x > width is ruled out. With width 1080 and x 100, w may be at most 980.
    if (x > width || y > height || w > width - x || h > height - y) return SafeAreaRead::OutsideScreen;
    _out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    return SafeAreaRead::Ok;
}

engine::SafeArea SimulatedSafeArea::Scaled() const {
    // A reference size of zero or less counts as 1, which avoids dividing by zero.
    const float sx = static_cast<float>(engine::Screen::width()) / static_cast<float>(referenceWidth > 0 ? referenceWidth : 1);
    const float sy = static_cast<float>(engine::Screen::height()) / static_cast<float>(referenceHeight > 0 ? referenceHeight : 1);
    return {area.x * sx, area.y * sy, area.width * sx, area.height * sy};
}

void SimulatedSafeArea::Tick(engine::FramePhase _phase, const engine::Time& /*_time*/) {
    if (_phase == engine::FramePhase::FrameStart) Apply();
}

SimulatedSafeArea& SimulateSafeArea(engine::Engine& _engine, engine::SafeArea _area, int _referenceWidth,
                                    int _referenceHeight) {
    auto& system = _engine.GetOrAddSystem<SimulatedSafeArea>();
    system.area = _area;
    system.referenceWidth = _referenceWidth;
    system.referenceHeight = _referenceHeight;
    system.Apply();
    return system;
}

}  // namespace Brelk::Notch
