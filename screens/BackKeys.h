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
};

// BackKeys: one per scene, on the interface root. A press of Escape or AndroidBack presses the top
// window's close button (its UtilitCloseWindow's), else the current screen's BackButton, through
// Button::Click: the press does exactly what a tap on that button does, and nothing while the button
// is hidden or the interface does not take taps (a transition, an interstitial holding the game). A
// window without a close button, and a screen without a back button (the menu), keep the key and do
// nothing.
class BackKeys : public engine::Component {
public:
    // The button the back keys would press now, or nullptr.
    static engine::Button* Target();

protected:
    void Update() override;
};
