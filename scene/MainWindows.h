// The café's small windows that the menu and the cup shop open: the settings (nine switches and three
// links), the gift and the not-enough-money window (money for a rewarded advert).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "services/ads/AdConsent.h"

#include <optional>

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

// The consent window ("window_consent": a shade over everything, the question, and the buttons
// "button_consent_personalised" and "button_consent_non_personalised"), and beside it, on a root
// object of its own, the prompt that shows it at a start with no stored answer while the façade asks
// for one. `_answerForRun` is stored in its place when given (a run that needs no window).
engine::GameObject* BuildConsentWindow(engine::Engine& _e, engine::GameObject* _uiRoot,
                                       std::optional<AdConsent::Answer> _answerForRun);

}  // namespace scenes
