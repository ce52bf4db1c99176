// Touches, keys and the mouse as the game reads them in a frame, and the calls that feed them.
//
// Feeding. The frontend (or an input script, or a test) calls BeginTouch / MoveTouch / EndTouch /
// CancelTouch, PressKey / ReleaseKey, SetMousePosition / PressMouseButton / ReleaseMouseButton at any
// time. Fed events are queued; none of them is visible before the next Engine::Step.
//
// Per-frame semantics. At the FrameStart tick of each Step (before any Start or Update) the state
// advances, in this order:
//   1. Touches that were reported Ended or Canceled in the previous frame are removed.
//   2. Touches still down that were Began or Moved in the previous frame become Stationary.
//   3. The key and mouse-button "went down" / "went up" sets of the previous frame are cleared.
//   4. The queued events are applied in the order they were fed:
//        BeginTouch   a new touch, phase Began (a finger already down is refused with a warning);
//        MoveTouch    new position, phase Moved (a touch Began in this frame stays Began);
//        EndTouch     phase Ended at the given (or last) position; CancelTouch: phase Canceled;
//        PressKey     the key is held and in the went-down set (a key already held: ignored);
//        ReleaseKey   the key is no longer held and in the went-up set (a key not held: ignored).
//      A finger or key changes state at most once per frame: an end (or release) fed for a touch
//      that began (or a key that went down) in this frame waits for the next frame, together with
//      every later event for the same finger or key. So a tap fed between two frames is seen Began
//      in one frame and Ended in the next, and a key pressed and released between two frames is
//      down in one frame and up in the next.
// So a touch fed with BeginTouch before frame N is Began in frame N, Stationary (or Moved) in the
// frames after, Ended in the frame after the EndTouch was fed, and gone in the frame after that.
// Mouse buttons follow the same rules as keys; the mouse position is applied in feeding order.
//
// Positions are pixels with the origin at the bottom left of the screen.
// Main thread only (the frontend polls its window events on the main thread).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace engine {

// A game controller's analogue inputs: the left stick's two axes (-1 .. 1, up and right positive)
// and the two triggers (0 .. 1).
enum class PadAxis { LeftX, LeftY, LeftTrigger, RightTrigger };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen in the current frame.
struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};       // pixels, origin bottom left
    Vec2 deltaPosition{0, 0};  // movement since the previous frame
    Vec2 startPosition{0, 0};  // where the finger went down
    TouchPhase phase = TouchPhase::Began;
};

// InputSystem: the per-engine input state. Owned by the engine (GetOrAddSystem); use the Input facade.
class InputSystem final : public EngineSystem {
public:
    static constexpr int kMouseButtons = 3;

    void Tick(FramePhase phase, const Time& time) override;
    // Advances the state for the given frame once; later calls for the same frame do nothing.
    // The interface's pointer routing calls it so that it never sees the previous frame's input.
    void AdvanceTo(std::uint64_t frame);

    // --- reading ---
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* FindTouch(int fingerId) const;
    bool GetKey(KeyCode k) const { return held_.contains(k); }
    bool GetKeyDown(KeyCode k) const { return down_.contains(k); }
    bool GetKeyUp(KeyCode k) const { return up_.contains(k); }
    bool anyKeyDown() const { return !down_.empty(); }
    Vec2 mousePosition() const { return mouse_; }
    bool GetMouseButton(int b) const { return ValidButton(b) && mouseHeld_[static_cast<size_t>(b)]; }
    bool GetMouseButtonDown(int b) const { return ValidButton(b) && mouseDown_[static_cast<size_t>(b)]; }
    bool GetMouseButtonUp(int b) const { return ValidButton(b) && mouseUp_[static_cast<size_t>(b)]; }

    // --- feeding (queued until the next frame) ---
    void BeginTouch(int fingerId, Vec2 position);
    void MoveTouch(int fingerId, Vec2 position);
    void EndTouch(int fingerId);
    void EndTouch(int fingerId, Vec2 position);
    void CancelTouch(int fingerId);
    void PressKey(KeyCode k);
    void ReleaseKey(KeyCode k);
    void SetMousePosition(Vec2 position);
    void PressMouseButton(int button);
    void ReleaseMouseButton(int button);
    // A controller's axis moved to `value` (clamped to its range; NaN reads as 0). The game reads
    // axes as buttons: a trigger is held (PadLeftTrigger, PadRightTrigger) from kPadPress on and let
    // go below kPadRelease, and so is each of the stick's directions (PadStickUp ...). The presses
    // and releases it makes are queued like PressKey's.
    void SetPadAxis(PadAxis axis, float value);
    static constexpr float kPadPress = 0.5f;
    static constexpr float kPadRelease = 0.3f;
    // Drops every touch, key and button (focus lost): held touches end as Canceled next frame,
    // held keys and buttons go up next frame.
    void ReleaseAll();

    void OnPause(bool paused) override;

private:
    enum class Kind { TouchBegin, TouchMove, TouchEnd, TouchCancel, KeyPress, KeyRelease, MouseMove, MousePress, MouseRelease };
    struct Event {
        Kind kind;
        int id;   // finger, key code or button
        Vec2 pos;
        bool hasPos;
    };
    static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
    // Applies one event; false when it must wait for the next frame.
    bool Apply(const Event& e);

    std::vector<Touch> touches_;
    std::vector<int> changedFingers_;  // fingers that began or ended in the frame being applied
    std::set<KeyCode> held_, down_, up_;
    std::array<bool, kMouseButtons> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vec2 mouse_{0, 0};
    std::vector<Event> queue_;
    std::uint64_t advancedFrame_ = 0;
    // Whether each axis-made button is pressed as far as the fed events go (PadLeftTrigger ..
    // PadStickRight from PadLeftTrigger on).
    std::array<bool, 6> axisPressed_{};
};

// Input: the static facade over the current engine's InputSystem. With no engine, readers see no
// input and feeders log a warning.
class Input {
public:
    static InputSystem* System();

    static int touchCount();
    static const std::vector<Touch>& touches();
    // The touch at index i (0 <= i < touchCount()); a default Touch, with a warning, when out of range.
    static Touch GetTouch(int index);
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKeyDown();
    static Vec2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static void BeginTouch(int fingerId, Vec2 position);
    static void MoveTouch(int fingerId, Vec2 position);
    static void EndTouch(int fingerId);
    static void EndTouch(int fingerId, Vec2 position);
    static void CancelTouch(int fingerId);
    static void PressKey(KeyCode k);
    static void ReleaseKey(KeyCode k);
    static void SetMousePosition(Vec2 position);
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void SetPadAxis(PadAxis axis, float value);
};

}  // namespace engine
