// A simulated display cut-out on desktop: the safe area a notched phone would report, given in the
// pixels of a window of known size and kept in proportion when the screen's size changes.
#pragma once

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"

#include <string_view>

namespace Brelk::Notch {

enum class SafeAreaRead {
    Ok,
    NotFourNumbers,  // not "x,y,w,h" of plain decimal whole numbers
    Empty,           // a width or a height of 0
    OutsideScreen,   // reaches beyond the reference size
};

// Reads "x,y,w,h" (pixels, origin at the bottom left, as engine::Screen's safe area) strictly: four
// decimal whole numbers separated by single commas, no signs, blanks or anything else, the area
// inside a screen of `_width` x `_height` with a width and a height of at least one pixel.
SafeAreaRead ParseSafeArea(std::string_view _text, int _width, int _height, engine::SafeArea& _out);

// SimulatedSafeArea: an engine system that sets engine::Screen's safe area at the start of every
// frame (before any component's Start), scaled from the reference size to the screen's current size,
// because every new screen size resets the safe area to the whole screen.
class SimulatedSafeArea : public engine::EngineSystem {
public:
    engine::SafeArea area;
    int referenceWidth = 1080;
    int referenceHeight = 1920;

    // The area on a screen of the current engine::Screen size.
    engine::SafeArea Scaled() const;
    void Apply() const { engine::Screen::SetSafeArea(Scaled()); }
    void Tick(engine::FramePhase _phase, const engine::Time& _time) override;
};

// Adds (or replaces the settings of) the engine's SimulatedSafeArea and applies it at once.
SimulatedSafeArea& SimulateSafeArea(engine::Engine& _engine, engine::SafeArea _area, int _referenceWidth,
                                    int _referenceHeight);

}  // namespace Brelk::Notch
