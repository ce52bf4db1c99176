// The press detector of one drink button: a press starts when the finger is down on the button's
// interface element and the button's 3D model is touched, and ends when both are released.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/PointerEvents.h"

// PlayerInput: a component on a drink button's interface element; the interface's pointer routing
// calls its pointer handlers, CommonInput (or SetState) sets isTapRay. Owns its two notifications;
// it holds no references.
class PlayerInput : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // The button's 3D model is touched; written by CommonInput when the touch state changes, or by SetState.
    bool isTapRay = false;

    engine::Signal<>& OnStartTap() { return onStartTap; }
    engine::Signal<>& OnEndTap() { return onEndTap; }

    void SetState(bool _state) { isTapRay = _state; }
    // The interface half of the press, for input that does not come through the pointer routing
    // (the desktop keyboard).
    void SetTapUI(bool _state) { isTapUI = _state; }

    bool IsTapUI() const { return isTapUI; }
    // A press has been announced and has not ended yet.
    bool LastState() const { return lastState; }

    void OnPointerDown(engine::PointerEventData& _data) override;
    void OnPointerUp(engine::PointerEventData& _data) override;

    // Ends the press at once, as if every finger and key had let go: both halves are cleared and, if
    // a press was announced, OnEndTap is raised. For a screen that goes away under a held button.
    void Release();

    // The press step, run once per frame from Update.
    void Step();

protected:
    void Update() override { Step(); }

private:
    bool isTapUI = false;
    bool lastState = false;
    engine::Signal<> onStartTap;
    engine::Signal<> onEndTap;
};
