// Pointer routing of the interface: touches (and the mouse) to the element under them.
//
// Each frame, at the FrameStart tick right after the input advanced (so before any Start or Update):
//   - a touch that Began (or mouse button 0 going down, as pointer kMousePointerId) finds the topmost
//     hit element (RaycastUI). If that element is under a non-interactable group nothing is called
//     (it still stops the pointer). Otherwise the handler object is the element itself or its nearest
//     ancestor with a component implementing any pointer handler; its enabled down handlers get
//     OnPointerDown and it is remembered as the pointer's press.
//   - a touch that Ended or Canceled (or the mouse button going up) sends OnPointerUp to the press
//     object, wherever the pointer is now (so a press never stays stuck, even when its group has
//     become non-interactable meanwhile); then, for Ended only, if the topmost hit element at the end
//     position is interactable and has the same handler object, its click handlers get OnPointerClick.
// Hit testing takes the last graphic in drawing order (UIDrawList.h) that is a raycast target, lies
// under the pixel and is not under a group that blocks no raycasts; inactive objects and disabled
// graphics are skipped. With a minimum hit size (minHitPoints), an element that takes presses (it or
// an ancestor has a pointer handler) and is smaller than that is hit within its rectangle grown
// about its centre to that size, but only where nothing drawn above it is hit with its own
// rectangle: walking down from the top, the first element under the pixel is taken when it takes
// presses itself; otherwise (a panel, the picture behind) the pressable element above it whose grown
// area reaches the pixel and whose own rectangle is nearest wins (on a tie, the one drawn on top). It reads the system's layout (UILayout.h), brought up to date first, so a
// change made earlier in the frame is seen, and nothing is laid out again when nothing changed.
// The system is added by the first Canvas; it owns the interface's layout, brought up to date at
// each frame start.
#pragma once

#include "engine/input/Input.h"

#include "engine/ui/UIDrawList.h"
#include "engine/ui/UILayout.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class Graphic;

// EventSystem: owned by the engine (GetOrAddSystem). Main thread only.
class EventSystem final : public EngineSystem {
public:
    static constexpr int kMousePointerId = -1;

    // The current engine's system (added if missing); nullptr with no engine.
    static EventSystem* Current();

    // Whether mouse button 0 is routed as pointer kMousePointerId.
    bool routeMouse = true;
    // The smallest hit area of a pressable element, in points on each side (engine::Screen's
    // pixelsPerPoint); 0: every element is hit within its own rectangle only.
    float minHitPoints = 0;
    float minHitPixels() const;

    // The topmost element (its GameObject) at a pixel, or nullptr.
    GameObject* RaycastUI(Vec2 pixel) const;
    Graphic* RaycastGraphic(Vec2 pixel) const;
    // Whether the touch with this finger id (or the mouse, for kMousePointerId) is over an element now.
    bool IsPointerOverUI(int pointerId) const;
    // The handler object that got this pointer's down and has not had its up; nullptr if none.
    GameObject* PressedObject(int pointerId) const;

    void Tick(FramePhase phase, const Time& time) override;

    // The interface's layout and draw list (canvases register themselves while enabled).
    UILayout& layout() const { return layout_; }

private:
    struct Press {
        int pointerId;
        Ref<GameObject> target;  // may read none: pressed on nothing that handles pointers
        Vec2 pressPosition;
    };
    void PointerDown(int id, Vec2 pos);
    void PointerUp(int id, Vec2 pos, bool canceled);

    std::vector<Press> presses_;
    mutable UILayout layout_;  // brought up to date by const queries too (ray casts)
    std::vector<Touch> touchScratch_;
};

}  // namespace engine
