// Where the interface's labels went in the last picture: what a check of overflowing texts reads.
#pragma once

#include "engine/ui/Rect.h"

#include <string>

namespace engine {
class GameObject;
}

namespace frontend {

// One label as the last Render set it. `object` is borrowed: valid until the object is destroyed.
struct DrawnLabel {
    const engine::GameObject* object = nullptr;
    std::string text;   // as set: with the line breaks of its wrapping
    engine::Rect rect;  // its rectangle's bounds, pixels of the picture
    engine::Rect box;   // the set text's bounds, pixels of the picture
    bool fits = false;  // the set text lies within its rectangle (measured in the rectangle's own frame)
    int pixelSize = 0;  // the size it was set at
};

}  // namespace frontend
