// A tappable interface element that raises onClick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Button: a component; on a click (pointer down and up on it) raises onClick when interactable and
// every enclosing canvas group is interactable, and reports "click" with the object's name to the
// event trace. Owned by its GameObject; targetGraphic is a non-owning reference.
class Button final : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Signal<> onClick;
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic a frontend tints; may be none

    // The own flag and every enclosing group.
    bool IsInteractable() const;
    // A pointer went down on the button and has not come up yet.
    bool isPressed() const { return pressCount_ > 0; }
    // Clicks the way a tap does (scripts, tests, keyboard): returns whether onClick was raised.
    bool Click();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnDisable() override { pressCount_ = 0; }

private:
    int pressCount_ = 0;
};

}  // namespace engine
