// Escape and a phone's Back key: they press the button a person would tap to go back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

// BackButton: on a screen's root object, the button the back keys press while that screen is the
// current one (the game's menu button, the shop's back button...). A borrowed scene reference.
class BackButton : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    // Whether a controller's B presses it too (on the game screen B is a drink button: Start goes back).
    bool padB = true;
};

// BackKeys: one per scene, on the interface root. A press of Escape or AndroidBack (or a controller's
// B, and its Start while no window is open, see BackButton::padB) presses the top
// window's close button (its UtilitCloseWindow's), else the current screen's BackButton, through
// Button::Click: the press does exactly what a tap on that button does, and nothing while the button
// is hidden or the interface does not take taps (a transition, an interstitial holding the game). A
// window without a close button, and a screen without a back button (the menu), keep the key and do
// nothing.
class BackKeys : public engine::Component {
public:
    // The button the back keys would press now, or nullptr.
    static engine::Button* Target();
    // Whether this frame's keys ask to go back: Escape, AndroidBack, a controller's B where it goes
    // back, its Start with no window open.
    static bool BackAsked();

protected:
    void Update() override;
};
