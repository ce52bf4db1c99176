// The interface by keys and a game controller: a focus that moves between the buttons a finger could
// press now, a ring drawn round it, and a key that presses it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <vector>

// KeyFocus: one per scene, on the interface root beside BackKeys.
//   - Moving: the arrows, a controller's d-pad and left stick go to the nearest button that way on the
//     screen (from the buttons' rectangles: the nearest edge, with buttons in line counting nearer
//     than ones off to the side); Tab and Shift+Tab go through them in reading order (rows from the
//     top, each from the left), round from the last to the first. A held direction repeats.
//   - Which buttons: every active, interactable button a finger could press now (and worthFocus
//     takes), as
//     framework/ui/FingerReach.h routes a finger (no advert over it, no window or element covering
//     it). So with a window open only its buttons take the focus, and a focused button that gets
//     covered loses it: the focus goes back to the button it was last on that can be pressed again
//     (a closed window gives it back to the button that opened it), else to the largest one, the
//     screen's main action.
//   - Pressing: Return, Space or a controller's A presses the focused button through Button::Click,
//     as a tap does, once a finger could press it there; a press is checked again at that moment.
//   - The ring: hidden until a key or the controller moves or presses, and again once a finger or
//     the mouse touches the screen; while shown it frames the focused button's rectangle on the
//     screen, `ringMargin` canvas units outside it. `ring` is an element anchored at the bottom left
//     of `ringCanvas`, a root canvas of its own drawn over everything, that takes no touches
//     (borrowed; missing, the focus works unseen).
// Emits "focus" (the button's name) to the event trace when the focus moves, and "key-press" when a
// key presses a button.
class KeyFocus : public engine::Component {
public:
    enum class Move { None, Up, Down, Left, Right, Next, Previous };

    engine::Ref<engine::RectTransform> ring;
    engine::Ref<engine::Canvas> ringCanvas;
    float ringMargin = 10;
    // A held direction repeats after kRepeatDelay, then every kRepeatEvery seconds (real time).
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatEvery = 0.15f;

    // Whether a pressable button is worth the focus too (a screen's own say: an empty shelf slot is
    // not); none: every one is.
    std::function<bool(const engine::Button&)> worthFocus;

    engine::Button* Focused() const { return shown_ ? focused_.Get() : nullptr; }
    bool RingShown() const { return shown_ && focused_.Get() != nullptr; }

    // The buttons the focus may be on now, in reading order.
    std::vector<engine::Button*> Candidates() const;
    // Where `move` goes from the rectangle `from` among `rects` (pixels, origin bottom-left): the
    // index of the rectangle, or -1 when there is none that way. `self`, when in `rects`, is skipped.
    // For Next and Previous the rectangles are taken as in reading order already.
    static int Step(const std::vector<engine::Rect>& rects, const engine::Rect& from, int self, Move move);
    // Sorts rectangles in reading order: rows from the top (a rectangle whose centre lies within half
    // the row's first one's height joins its row), each from the left. Returns the order of indices.
    static std::vector<int> ReadingOrder(const std::vector<engine::Rect>& rects);

protected:
    void Update() override;
    void LateUpdate() override;

private:
    Move Asked();
    void Go(Move move);
    void FocusOn(engine::Button* button);
    // Puts the focus back on a button that can take it, when the one it was on cannot.
    void Settle(const std::vector<engine::Button*>& candidates);

    engine::Ref<engine::Button> focused_;
    std::vector<engine::Ref<engine::Button>> history_;  // buttons focused before, the latest last
    bool shown_ = false;
    Move held_ = Move::None;
    float heldFor_ = 0;
    float nextRepeat_ = 0;
};
