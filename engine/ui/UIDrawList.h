// What a frontend draws of the interface: every visible graphic in drawing order with its placement.
//
// Drawing order: root canvases by sortingOrder (lower first; ties in scene order), and within a
// canvas the hierarchy order: an object before its children, children in sibling order. So later
// siblings and children draw on top, and the last item under a point is the topmost.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Rect.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class Engine;
class GameObject;
class Graphic;
class Image;
class Text;

// One graphic to draw. Pointers are borrowed: valid until objects are destroyed or the frame ends
// (a list whose version did not change holds only live ones).
struct UIDrawItem {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    Image* image = nullptr;  // set when the graphic is an Image
    Text* text = nullptr;    // set when the graphic is a Text
    const Canvas* canvas = nullptr;
    Rect localRect;               // the element's rect() in its own units
    Mat4 localToPixel{1.0f};      // own units to pixels
    std::array<Vec2, 4> corners;  // pixels: bottom left, top left, top right, bottom right
    Rect pixelRect;               // bounds of the corners
    float rotation = 0;           // degrees about the screen's z axis (counter-clockwise)
    float scaleFactor = 1;        // pixels per own unit along x (canvas scale times the chain's scales)
    Color color;                  // the graphic's colour with alpha = effectiveAlpha
    float effectiveAlpha = 1;     // colour alpha times the groups' alpha
    GroupState group;             // the enclosing groups' combined state

    bool ContainsPixel(Vec2 pixel) const;
};

// Every root canvas of the engine's loaded scenes, in drawing order, laid out. The list is the
// engine's event system's (UILayout.h), brought up to date: nothing is recomputed when nothing
// changed. It stays as it is until the next call (or frame start, or ray cast); `version`, when
// given, is set to a number that changes whenever the items changed (0 for no interface at all).
const std::vector<UIDrawItem>& CurrentDrawList(const Engine& engine, std::uint64_t* version = nullptr);
// A copy of it.
std::vector<UIDrawItem> BuildDrawList(const Engine& engine);
// A copy into a caller-owned buffer, which allocates nothing once it is large enough. rootsScratch
// is left empty (kept for callers of the earlier form).
void BuildDrawList(const Engine& engine, std::vector<UIDrawItem>& out, std::vector<Canvas*>& rootsScratch);

}  // namespace engine
