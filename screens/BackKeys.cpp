/*
 * Each frame, Update asks BackAsked whether a key means "back", then asks Target which button that
 * is, and clicks it. Both look at the window stack first and turn to the current screen only when
 * the stack is empty, so a screen's button is not pressed from under a window.
 */
#include "screens/BackKeys.h"

#include "framework/ui/UIManager.h"
#include "framework/ui/UtilitCloseWindow.h"
#include "services/ads/AdsManager.h"

#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

engine::Button* BackKeys::Target() {
    const Brelk::UI::UIManager* ui = Brelk::UI::UIManager::Instance();
    if (!ui) return nullptr;
    engine::Button* button = nullptr;
    if (!ui->WindowStack().empty()) {
        engine::GameObject* window = ui->WindowStack().back().Get();
        // An empty reference on top of the stack ends the search; the screen below is not tried
        // instead.
        if (!window) return nullptr;
        const auto* close = window->GetComponentInChildren<Brelk::UI::UtilitCloseWindow>();
        button = close ? close->buttonCloseWindow.Get() : nullptr;
    } else if (engine::GameObject* screen = ui->CurrentScreen()) {
        const auto* back = screen->GetComponent<BackButton>();
        button = back ? back->button.Get() : nullptr;
    }
    if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable()) return nullptr;
    return button;
}

bool BackKeys::BackAsked() {
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::AndroidBack)) return true;
    const bool b = Input::GetKeyDown(KeyCode::PadB), start = Input::GetKeyDown(KeyCode::PadStart);
    if (!b && !start) return false;
    const Brelk::UI::UIManager* ui = Brelk::UI::UIManager::Instance();
    if (!ui) return false;
    if (!ui->WindowStack().empty()) return b;
    const engine::GameObject* screen = ui->CurrentScreen();
    const auto* back = screen ? screen->GetComponent<BackButton>() : nullptr;
    // With padB false, B alone gives false and Start still gives true. A screen without a
    // BackButton gives true for B too, but Target then finds nothing to press.
    return start || (b && (!back || back->padB));
}

void BackKeys::Update() {
    if (!BackAsked()) return;
    if (AdsManager::holdingForInterstitial()) return;  // the advert on screen has the key
    engine::Button* button = Target();
    // Emitted before the click and also when there is no button, with an empty name.
    engine::EventTrace::Emit("back-key", [&](nlohmann::json& j) { j["button"] = button ? button->gameObject().Name() : ""; });
    if (button) button->Click();
}
