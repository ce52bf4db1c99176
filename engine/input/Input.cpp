/*
 * Turns touch, key, mouse and pad-axis events into input state that holds still for a whole frame.
 * The feeding calls append events to a queue, with pad axes first turned into key presses and
 * releases. Once per frame AdvanceTo clears what was true only for the last frame and applies the
 * queue in order. An event that would hide a change made earlier in the same frame stays queued
 * for the next one, along with the later events of its finger, its key or the mouse. The static
 * Input functions look up the current engine's system on every call and pass the work to it.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

void InputSystem::Tick(FramePhase phase, const Time& time) {
    if (phase == FramePhase::FrameStart) AdvanceTo(time.frameCount);
}

// Running this twice for one frame would wipe the down and up marks before they were read, so a
// frame number not above the last one is ignored.
void InputSystem::AdvanceTo(std::uint64_t frame) {
    if (frame <= advancedFrame_) return;
    advancedFrame_ = frame;

    // Ended and cancelled touches stay in the list for the frame in which they end, so that the
    // end can be seen, and go here at the start of the next.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        // A finger with no event in this frame reads as Stationary with no movement; the events
        // applied below may change that.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    down_.clear();
    up_.clear();
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    changedFingers_.clear();

    // Events put off until the next frame, in their original order. The blocked sets hold back
    // later events too, so a move or release cannot overtake the event it follows.
    std::vector<Event> waiting;
    std::vector<int> blockedFingers;
    std::set<KeyCode> changedKeys, blockedKeys;
    std::array<bool, kMouseButtons> changedButtons{};
    bool mouseBlocked = false;
    const auto contains = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };

    for (const Event& e : queue_) {
        bool applied = true;
        switch (e.kind) {
            case Kind::TouchBegin:
            case Kind::TouchMove:
            case Kind::TouchEnd:
            case Kind::TouchCancel:
                if (contains(blockedFingers, e.id)) {
                    applied = false;
                } else {
                    applied = Apply(e);
                    // A finger that ends and begins again in one frame keeps its new begin queued;
                    // its following moves must wait as well, or they would reach the touch that
                    // has ended.
                    if (!applied) blockedFingers.push_back(e.id);
                }
                break;
            case Kind::KeyPress:
            case Kind::KeyRelease: {
                const KeyCode k = static_cast<KeyCode>(e.id);
                // A key changes at most once per frame. Press, release, press queued together give
                // down in this frame, up in the next and down again in the one after.
                if (blockedKeys.contains(k) || changedKeys.contains(k)) {
                    applied = false;
                    blockedKeys.insert(k);
                } else if (e.kind == Kind::KeyPress && !held_.contains(k)) {
                    held_.insert(k);
                    down_.insert(k);
                    changedKeys.insert(k);
                } else if (e.kind == Kind::KeyRelease && held_.contains(k)) {
                    held_.erase(k);
                    up_.insert(k);
                    changedKeys.insert(k);
                }
                break;
            }
            case Kind::MouseMove:
            case Kind::MousePress:
            case Kind::MouseRelease: {
                // The mouse is blocked as a whole, moves included, so that a waiting press or
                // release still happens at the position that was set before it.
                if (mouseBlocked) {
                    applied = false;
                    break;
                }
                if (e.kind == Kind::MouseMove) {
                    mouse_ = e.pos;
                    break;
                }
                const auto b = static_cast<size_t>(e.id);
                // A second event for the same button in one frame waits: a quick click reads as
                // down in this frame and up in the next.
                if (changedButtons[b]) {
                    applied = false;
                    mouseBlocked = true;
                } else if (e.kind == Kind::MousePress && !mouseHeld_[b]) {
                    mouseHeld_[b] = mouseDown_[b] = changedButtons[b] = true;
                } else if (e.kind == Kind::MouseRelease && mouseHeld_[b]) {
                    mouseHeld_[b] = false;
                    mouseUp_[b] = changedButtons[b] = true;
                }
                break;
            }
        }
        if (!applied) waiting.push_back(e);
    }
    // The waiting events become the front of the queue, so events fed later are applied after
    // them.
    queue_ = std::move(waiting);
}

// Applies one touch event to the touch list. False means "keep it for the next frame"; true means
// it is used up, which includes events ignored with a warning.
bool InputSystem::Apply(const Event& e) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
    // Only a begin or an end counts as a change here; moves do not, so any number of them can be
    // applied in one frame.
    const bool changed = std::find(changedFingers_.begin(), changedFingers_.end(), e.id) != changedFingers_.end();
    if (e.kind == Kind::TouchBegin) {
        if (it != touches_.end()) {
            if (changed) return false;  // ended in this frame: begins again in the next
            Log::Warning("input: finger {} began while already down; ignored", e.id);
            return true;
        }
        Touch t;
        t.fingerId = e.id;
        t.position = t.startPosition = e.pos;
        t.phase = TouchPhase::Began;
        touches_.push_back(t);
        changedFingers_.push_back(e.id);
        return true;
    }
    if (it == touches_.end()) {
        Log::Warning("input: finger {} is not down; event ignored", e.id);
        return true;
    }
    Touch& t = *it;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        Log::Warning("input: finger {} already ended in this frame; event ignored", e.id);
        return true;
    }
    if (e.kind == Kind::TouchMove) {
        // Movement adds up over the frame: from x = 10, moves to 13 and then 15 leave a delta of
        // 5.
        t.deltaPosition += e.pos - t.position;
        t.position = e.pos;
        // A touch that begins and moves in one frame stays Began, otherwise its beginning would
        // not be seen.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        return true;
    }
    if (changed) return false;  // began in this frame: the end is seen in the next
    // An end without a position leaves the touch where it last was.
    if (e.hasPos) {
        t.deltaPosition += e.pos - t.position;
        t.position = e.pos;
    }
    t.phase = e.kind == Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
    changedFingers_.push_back(e.id);
    return true;
}

// The pointer leads into the touch list and may dangle once AdvanceTo adds or removes touches, so
// don't keep it across frames. Null when the finger is not in the list.
const Touch* InputSystem::FindTouch(int fingerId) const {
    for (const auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// These calls change no touch themselves; the effect shows after the next AdvanceTo. The last
// field tells whether the event carries a position.
void InputSystem::BeginTouch(int fingerId, Vec2 position) { queue_.push_back({Kind::TouchBegin, fingerId, position, true}); }
void InputSystem::MoveTouch(int fingerId, Vec2 position) { queue_.push_back({Kind::TouchMove, fingerId, position, true}); }
void InputSystem::EndTouch(int fingerId) { queue_.push_back({Kind::TouchEnd, fingerId, {}, false}); }
void InputSystem::EndTouch(int fingerId, Vec2 position) { queue_.push_back({Kind::TouchEnd, fingerId, position, true}); }
void InputSystem::CancelTouch(int fingerId) { queue_.push_back({Kind::TouchCancel, fingerId, {}, false}); }

void InputSystem::PressKey(KeyCode k) {
    if (k == KeyCode::None) {
        Log::Warning("input: PressKey(None) ignored");
        return;
    }
    queue_.push_back({Kind::KeyPress, static_cast<int>(k), {}, false});
}
void InputSystem::ReleaseKey(KeyCode k) {
    if (k == KeyCode::None) {
        Log::Warning("input: ReleaseKey(None) ignored");
        return;
    }
    queue_.push_back({Kind::KeyRelease, static_cast<int>(k), {}, false});
}

void InputSystem::SetMousePosition(Vec2 position) { queue_.push_back({Kind::MouseMove, 0, position, true}); }
void InputSystem::PressMouseButton(int button) {
    // AdvanceTo uses the button number as an array index without checking it, so a bad one must be
    // stopped here.
    if (!ValidButton(button)) {
        Log::Warning("input: mouse button {} does not exist (0..{}); ignored", button, kMouseButtons - 1);
        return;
    }
    queue_.push_back({Kind::MousePress, button, {}, false});
}
void InputSystem::ReleaseMouseButton(int button) {
    if (!ValidButton(button)) {
        Log::Warning("input: mouse button {} does not exist (0..{}); ignored", button, kMouseButtons - 1);
        return;
    }
    queue_.push_back({Kind::MouseRelease, button, {}, false});
}

void InputSystem::SetPadAxis(PadAxis axis, float value) {
    // NaN passes through clamp and fails every comparison below, which would leave a pressed
    // button stuck; it counts as zero instead.
    if (std::isnan(value)) value = 0;
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    // The buttons the axis drives and how far towards each it stands.
    struct Part {
        KeyCode key;
        float amount;
    };
    std::array<Part, 2> parts{};
    size_t count = 2;
    switch (axis) {
        // Each stick axis drives two opposite keys: at 0.9 the right key stands at 0.9 and the
        // left at -0.9, so a swing across releases one and presses the other in a single call.
        case PadAxis::LeftX: parts = {{{KeyCode::PadStickRight, value}, {KeyCode::PadStickLeft, -value}}}; break;
        case PadAxis::LeftY: parts = {{{KeyCode::PadStickUp, value}, {KeyCode::PadStickDown, -value}}}; break;
        case PadAxis::LeftTrigger: parts[0] = {KeyCode::PadLeftTrigger, value}; count = 1; break;
        case PadAxis::RightTrigger: parts[0] = {KeyCode::PadRightTrigger, value}; count = 1; break;
    }
    for (size_t i = 0; i < count; ++i) {
        // Slots count from PadLeftTrigger, so the pad keys used here must not come before it in
        // KeyCode and must stay within the size of axisPressed_.
        const auto slot = static_cast<size_t>(static_cast<int>(parts[i].key) - static_cast<int>(KeyCode::PadLeftTrigger));
        bool& pressed = axisPressed_[slot];
        // A press needs kPadPress, but a pressed key holds until the amount falls below
        // kPadRelease. The state is kept here rather than read from held_, which lags behind the
        // queue.
        if (!pressed && parts[i].amount >= kPadPress) {
            pressed = true;
            PressKey(parts[i].key);
        } else if (pressed && parts[i].amount < kPadRelease) {
            pressed = false;
            ReleaseKey(parts[i].key);
        }
    }
}

// Queues the releases instead of changing state, so game code sees ordinary up and cancel events,
// and held_ and touches_ are not modified while being looped over. With the axis state cleared, a
// stick still pushed past kPadPress presses its key again at the next SetPadAxis.
void InputSystem::ReleaseAll() {
    axisPressed_.fill(false);
    for (const auto& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) CancelTouch(t.fingerId);
    for (KeyCode k : held_) ReleaseKey(k);
    for (int b = 0; b < kMouseButtons; ++b)
        if (mouseHeld_[static_cast<size_t>(b)]) ReleaseMouseButton(b);
}

void InputSystem::OnPause(bool paused) {
    if (paused) ReleaseAll();
}

// ---------------------------------------------------------------- facade

namespace {
// touches() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<Touch> kNoTouches;
// Feeding without an engine loses the event and warns, whereas the reading functions quietly
// return false, zero or an empty list.
InputSystem* FeedTarget() {
    InputSystem* s = Input::System();
    if (!s) Log::Warning("input: no engine; event dropped");
    return s;
}
}  // namespace

InputSystem* Input::System() {
    Engine* e = Engine::Current();
    return e ? &e->GetOrAddSystem<InputSystem>() : nullptr;
}

int Input::touchCount() { return static_cast<int>(touches().size()); }
const std::vector<Touch>& Input::touches() {
    InputSystem* s = System();
    return s ? s->touches() : kNoTouches;
}
// The index is a place in the list, not a finger id, and may shift between frames as ended touches
// are removed. Out of range gives a default Touch and a warning.
Touch Input::GetTouch(int index) {
    const auto& t = touches();
    if (index < 0 || static_cast<size_t>(index) >= t.size()) {
        Log::Warning("input: GetTouch({}) out of range ({} touches)", index, t.size());
        return {};
    }
    return t[static_cast<size_t>(index)];
}
bool Input::GetKey(KeyCode k) { auto* s = System(); return s && s->GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { auto* s = System(); return s && s->GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { auto* s = System(); return s && s->GetKeyUp(k); }
bool Input::anyKeyDown() { auto* s = System(); return s && s->anyKeyDown(); }
Vec2 Input::mousePosition() { auto* s = System(); return s ? s->mousePosition() : Vec2{0, 0}; }
bool Input::GetMouseButton(int b) { auto* s = System(); return s && s->GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { auto* s = System(); return s && s->GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { auto* s = System(); return s && s->GetMouseButtonUp(b); }

void Input::BeginTouch(int id, Vec2 p) { if (auto* s = FeedTarget()) s->BeginTouch(id, p); }
void Input::MoveTouch(int id, Vec2 p) { if (auto* s = FeedTarget()) s->MoveTouch(id, p); }
void Input::EndTouch(int id) { if (auto* s = FeedTarget()) s->EndTouch(id); }
void Input::EndTouch(int id, Vec2 p) { if (auto* s = FeedTarget()) s->EndTouch(id, p); }
void Input::CancelTouch(int id) { if (auto* s = FeedTarget()) s->CancelTouch(id); }
void Input::PressKey(KeyCode k) { if (auto* s = FeedTarget()) s->PressKey(k); }
void Input::ReleaseKey(KeyCode k) { if (auto* s = FeedTarget()) s->ReleaseKey(k); }
void Input::SetMousePosition(Vec2 p) { if (auto* s = FeedTarget()) s->SetMousePosition(p); }
void Input::PressMouseButton(int b) { if (auto* s = FeedTarget()) s->PressMouseButton(b); }
void Input::ReleaseMouseButton(int b) { if (auto* s = FeedTarget()) s->ReleaseMouseButton(b); }
void Input::SetPadAxis(PadAxis a, float v) { if (auto* s = FeedTarget()) s->SetPadAxis(a, v); }

}  // namespace engine
