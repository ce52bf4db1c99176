// The player's comfort and colour-vision choices: colour-blind help (a symbol on every drink),
// reduce motion, large text; each stored in the save store and announced when it changes.
#pragma once

#include "engine/core/Signal.h"

#include <string_view>

namespace Brelk::Access {

enum class TextSize { NORMAL = 0, LARGE = 1 };

// Options: class-level, like the save store it reads (the save store must exist before the first
// read). Each read asks the store, so a new data folder or a replay starts from what it holds. A
// stored value that is not one of the choice's values (a number out of range, a text, a float) is
// refused with a warning at each read and reads as the default until the player sets the
// choice; it is not overwritten. Setting a choice stores it and raises `changed`. Main thread only.
class Options {
public:
    static constexpr const char* kColourHelpKey = "ColourHelp";    // 1 on, 0 off; default 0
    static constexpr const char* kReduceMotionKey = "ReduceMotion";  // 1 on, 0 off; default 0
    static constexpr const char* kTextSizeKey = "TextSize";        // 0 normal, 1 large; default 0
    // The factor a label's font size is multiplied by with large text (it still shrinks to fit).
    static constexpr float kLargeTextScale = 1.2f;

    static bool ColourHelp();
    static bool ReduceMotion();
    static TextSize GetTextSize();
    // 1 for normal text, kLargeTextScale for large.
    static float TextScale();

    static void SetColourHelp(bool _on);
    static void SetReduceMotion(bool _on);
    static void SetTextSize(TextSize _size);

    // Raised after any choice is set.
    static engine::Signal<>& changed();

    // The stored integer under _key if it is one of 0.._count-1; else _defaultValue, with a warning
    // naming _reader when something else is stored (nothing is said of an absent key). Shared with
    // the vibration strength.
    static int ReadChoice(const char* _key, int _defaultValue, int _count, std::string_view _reader);
};

}  // namespace Brelk::Access
