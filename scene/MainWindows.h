// The café's small windows that the menu and the cup shop open: the settings (four switches and three
// links), the gift and the not-enough-money window (money for a rewarded advert).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace scenes {

// Each builder makes its window as the last child of `_uiRoot` (drawn over what is already there),
// stretched over the interface and inactive, with a close button; it returns the window's root
// object (carrying its CanvasGroup and its component), or nullptr without a root.
//
// The settings window switches the shadows of the scene's light "light_sun" when there is one (and
// gives it the stored choice at start); it sets the application's identifier, used by the rate
// button's store address, when the application has none yet.
engine::GameObject* BuildSettingsWindow(engine::Engine& _e, engine::GameObject* _uiRoot);
engine::GameObject* BuildGiftWindow(engine::Engine& _e, engine::GameObject* _uiRoot);
engine::GameObject* BuildNotEnoughMoneyWindow(engine::Engine& _e, engine::GameObject* _uiRoot);

}  // namespace scenes
