// A text label: the string and how it is to be set; the frontend renders it.
#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Text: a Graphic holding a UTF-8 string. Owned by its GameObject.
class Text final : public Graphic {
public:
    std::string text;  // UTF-8; "\n" breaks lines
    std::string font;  // a font name the frontend knows; empty: its default
    int fontSize = 14; // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;  // wrap at the rectangle's width (false: lines overflow)
    float lineSpacing = 1;
    // For a label in a box of fixed size: the frontend sets it at the largest size from fontSize
    // down to minFontSize at which its lines fit the rectangle (with wordWrap, broken between words
    // only, never inside one). Off: the label keeps fontSize and may stick out of its rectangle.
    bool shrinkToFit = false;
    int minFontSize = 1;
};

}  // namespace engine
