/*
 * Joins two independent signals into one press, with lastState remembering whether its start was
 * announced so that start and end notifications alternate.
 */
#include "gameplay/PlayerInput.h"

void PlayerInput::OnPointerDown(engine::PointerEventData& /*_data*/) { isTapUI = true; }

void PlayerInput::OnPointerUp(engine::PointerEventData& /*_data*/) { isTapUI = false; }

void PlayerInput::Step() {
    if (isTapRay && isTapUI && !lastState) {
        if (onStartTap.HasSubscribers()) onStartTap.Raise();
        // Set after the handlers run: a Release called from one raises nothing itself, and the
        // test below ends the press in this same step.
        lastState = true;
    }
    // Read again: a start handler may have changed the signals.
    if (!isTapRay && !isTapUI && lastState) {
        if (onEndTap.HasSubscribers()) onEndTap.Raise();
        lastState = false;
    }
}

void PlayerInput::Release() {
    isTapUI = false;
    isTapRay = false;
    if (!lastState) return;
    lastState = false;
    if (onEndTap.HasSubscribers()) onEndTap.Raise();
}
