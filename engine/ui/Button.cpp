/*
 * Turns routed pointer events into onClick and a pressed state. A tap and a scripted click share
 * Click(), so both obey the same interactable test.
 */
#include "engine/ui/Button.h"

#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Effective(gameObject()).interactable;
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    if (EventTrace::Enabled()) EventTrace::Emit("click", {{"name", gameObject().Name()}});
    onClick.Raise();
    return true;
}

void Button::OnPointerDown(PointerEventData&) { ++pressCount_; }

void Button::OnPointerUp(PointerEventData&) {
    // OnDisable may have zeroed the count mid-press; going to -1 would hide the next press.
    if (pressCount_ > 0) --pressCount_;
}

void Button::OnPointerClick(PointerEventData& data) {
    if (Click()) data.used = true;
}

}  // namespace engine
