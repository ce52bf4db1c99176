/*
 * Carries out screen, window and notification changes. The static calls forward to the single
 * instance, whose Local methods first reject missing or repeated targets, then update
 * currentScreen or the window stack, start the transitions through ShowElement and HideElement,
 * and raise the view signals. Because a fade requested during another fade of the same element is
 * dropped, what is seen can differ from what is recorded. Screen and window changes therefore note
 * what they removed in leftScreens and closedWindows and schedule SettleView, which compares the
 * view with the records once no fade is running and corrects it. The notification banner takes no
 * part in this settling.
 */
#include "framework/ui/UIManager.h"

#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include "framework/ui/Notification.h"
#include "framework/ui/ScreenBackground.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIOverrideAnimation.h"

namespace Brelk::UI {

namespace {

void TraceWindow(const engine::GameObject& _window, const char* _op) {
    engine::EventTrace::Emit("window", [&](nlohmann::json& j) {
        j["name"] = _window.Name();
        j["op"] = _op;
    });
}

}  // namespace

// ---------------------------------------------------------------- class-level operations

void UIManager::ShowScreen(engine::GameObject* _screen, const ElementState* _viewBack, const ElementState* _viewMoney,
                           const ElementState* _viewSettings, std::function<void()> _func) {
    Instance()->ShowScreenLocal(_screen, _viewBack, _viewMoney, _viewSettings, std::move(_func));
}

void UIManager::ShowWindow(engine::GameObject* _window) { Instance()->ShowWindowLocal(_window); }

void UIManager::HideWindow() { Instance()->HideWindowLocal(); }

void UIManager::HideAllWindows() { Instance()->HideAllWindowsLocal(); }

void UIManager::BackToMainScreen(std::function<void()> _func) { Instance()->BackToMainScreenLocal(std::move(_func)); }

void UIManager::ShowNotification(const std::string& _text, std::shared_ptr<engine::Sprite> _icon) {
    Instance()->ShowNotificationLocal(_text, std::move(_icon));
}

void UIManager::HideNotification() { Instance()->HideNotificationLocal(); }

// Turns true as soon as a change to the main screen is accepted, while its transition may still be
// running. It is also true when both references resolve to null.
bool UIManager::IsSelectedMainScreen() {
    UIManager* self = Instance();
    return self->currentScreen.Get() == self->mainScreen.Get();
}

// ---------------------------------------------------------------- lifecycle

void UIManager::Awake() { defaultAnimation = gameObject().GetComponent<UIDefaultAnimation>(); }

void UIManager::Start() {
    if (showMainScreenOnStart) BackToMainScreen();
}

// The cached reference is tried first and looked up again when it is empty, so callers may use the
// result without a null check.
UIDefaultAnimation* UIManager::DefaultAnimation() {
    if (UIDefaultAnimation* fade = defaultAnimation.Get()) return fade;
    UIDefaultAnimation* fade = gameObject().GetComponent<UIDefaultAnimation>();
    if (!fade) {
        engine::Log::Warning("UIManager on '{}': no UIDefaultAnimation on the object; one is added",
                             gameObject().Name());
        fade = gameObject().AddComponent<UIDefaultAnimation>();
    }
    defaultAnimation = fade;
    return fade;
}

float UIManager::TimeAnimation(EnTypeUI _typeUI) const {
    switch (_typeUI) {
        case EnTypeUI::NOTIFICATION: return timeAnimationNotification;
        case EnTypeUI::WINDOW: return timeAnimationWindow;
        default: return timeAnimationScreen;
    }
}

// ---------------------------------------------------------------- one element

void UIManager::ShowElement(engine::GameObject& _element, EnTypeUI _typeUI, std::function<void()> _func) {
    // An element with its own clips bypasses the fade list here, so SettleView does not wait for
    // its animation and does not correct its state afterwards.
    if (UIOverrideAnimation* own = _element.GetComponent<UIOverrideAnimation>())
        own->PlayAnimationShow(TimeAnimation(_typeUI), std::move(_func));
    else
        DefaultAnimation()->AddProcess(&_element, true, _typeUI, std::move(_func));
}

void UIManager::HideElement(engine::GameObject& _element, EnTypeUI _typeUI) {
    if (UIOverrideAnimation* own = _element.GetComponent<UIOverrideAnimation>())
        own->PlayAnimationHide(TimeAnimation(_typeUI));
    else
        DefaultAnimation()->AddProcess(&_element, false, _typeUI);
}

// ---------------------------------------------------------------- screens

void UIManager::ShowScreenLocal(engine::GameObject* _screen, const ElementState* _viewBack,
                                const ElementState* _viewMoney, const ElementState* _viewSettings,
                                std::function<void()> _func) {
    if (!engine::Alive(_screen)) {
        engine::Log::Warning("UIManager: ShowScreen of a missing screen ignored; the view is unchanged");
        return;
    }
    // Asking for the current screen again ends here: no signal is raised, the view states passed
    // in are ignored and _func is dropped without running.
    if (_screen == currentScreen.Get()) return;

    const ScreenBackground* wanted = _screen->GetComponent<ScreenBackground>();
    if (engine::GameObject* back = background.Get()) {
        // The new image is set before any fade starts. When the next screen wants no background,
        // the old image stays in place while it fades out.
        if (wanted) wanted->SetBackground(back);
        // Between two screens that both want a background its opacity is already 1, so only the
        // image changes and no fade starts. A fade in starts from exactly 0 and a fade out from
        // exactly 1; anything between is left to SettleView.
        DefaultAnimation()->AddProcessOfNecessity(back, wanted != nullptr, EnTypeUI::SCREEN);
    }

    // There is no previous screen on the first call. Otherwise it is remembered even though it is
    // being hidden, because its fade-out is dropped if it is still fading in.
    if (engine::GameObject* previous = currentScreen.Get()) {
        HideElement(*previous, EnTypeUI::SCREEN);
        leftScreens.emplace_back(previous);
    }
    // Set before the transition and the signals, so that a handler asking for CurrentScreen gets
    // the new screen.
    currentScreen = _screen;
    ScheduleSettle();
    ShowElement(*_screen, EnTypeUI::SCREEN, std::move(_func));
    engine::EventTrace::Emit("screen", [&](nlohmann::json& j) { j["name"] = _screen->Name(); });

    if (OnChangeViewBack.HasSubscribers()) OnChangeViewBack.Raise(_viewBack);
    if (OnChangeViewSettings.HasSubscribers()) OnChangeViewSettings.Raise(_viewSettings);
    if (OnChangeViewMoney.HasSubscribers()) OnChangeViewMoney.Raise(_viewMoney);
    if (ChangeView.HasSubscribers()) ChangeView.Raise();
}

// The three states are locals passed by pointer and end with this call, so a subscriber has to
// copy what it wants to keep. The notification is hidden even when the main screen is already
// current; in that case ShowScreen returns early and _func does not run.
void UIManager::BackToMainScreenLocal(std::function<void()> _func) {
    HideNotification();
    const ElementState back = ElementState().SetShow(EnTypeShow::HIDE);
    const ElementState money = ElementState().SetShow(EnTypeShow::HIDE);
    const ElementState settings = ElementState().SetShow(EnTypeShow::SHOW);
    ShowScreen(mainScreen.Get(), &back, &money, &settings, std::move(_func));
}

// ---------------------------------------------------------------- windows

void UIManager::ShowWindowLocal(engine::GameObject* _window) {
    if (!engine::Alive(_window)) {
        engine::Log::Warning("UIManager: ShowWindow of a missing window ignored; the stack is unchanged");
        return;
    }
    // Two taps on the button that opens a window (two fingers, or a tap during its fade) open it once.
    for (const engine::Ref<engine::GameObject>& open : windows)
        if (open.Get() == _window) {
            engine::Log::Info("UIManager: ShowWindow of '{}', already in the stack, ignored", _window->Name());
            return;
        }
    // The blackout restarts from transparent even when it is already in view.
    if (engine::GameObject* blackout = blackoutWindows.Get())
        DefaultAnimation()->AddProcess(blackout, true, EnTypeUI::WINDOW);
    // Only the former top needs hiding, since the windows below it were hidden when they were
    // covered themselves.
    if (!windows.empty())
        if (engine::GameObject* covered = windows.back().Get()) HideElement(*covered, EnTypeUI::WINDOW);

    ShowElement(*_window, EnTypeUI::WINDOW, nullptr);
    windows.emplace_back(_window);
    TraceWindow(*_window, "show");
    // Needed, for example, when a window is closed and opened again during its fade-out: the new
    // fade-in is dropped, the window ends at opacity 0, and SettleView shows it again because it
    // is on top of the stack.
    ScheduleSettle();
    if (ChangeView.HasSubscribers()) ChangeView.Raise();
}

void UIManager::HideWindowLocal() {
    if (windows.empty()) return;
    // The entry is popped and recorded even if its window has been destroyed, so the blackout and
    // the window below are still handled. With [A, B] open, B goes to closedWindows and A is
    // uncovered; with only A open, the blackout fades out instead.
    engine::Ref<engine::GameObject> top = windows.back();
    windows.pop_back();
    closedWindows.push_back(top);
    ScheduleSettle();
    if (engine::GameObject* closed = top.Get()) {
        HideElement(*closed, EnTypeUI::WINDOW);
        TraceWindow(*closed, "hide");
    }

    if (windows.empty()) {
        if (engine::GameObject* blackout = blackoutWindows.Get())
            DefaultAnimation()->AddProcess(blackout, false, EnTypeUI::WINDOW);
    } else if (engine::GameObject* uncovered = windows.back().Get()) {
        // Own clips are replayed on each uncovering, whereas the default fade starts only from
        // opacity 0. A window still fading out from being covered is thus not shown here but by
        // SettleView.
        if (UIOverrideAnimation* own = uncovered->GetComponent<UIOverrideAnimation>())
            own->PlayAnimationShow(timeAnimationWindow);
        else
            DefaultAnimation()->AddProcessOfNecessity(uncovered, true, EnTypeUI::WINDOW);
    }
    if (ChangeView.HasSubscribers()) ChangeView.Raise();
}

void UIManager::HideAllWindowsLocal() {
    if (windows.empty()) return;
    // The windows below the top were hidden when they were covered.
    if (engine::GameObject* closed = windows.back().Get()) {
        HideElement(*closed, EnTypeUI::WINDOW);
        TraceWindow(*closed, "hide");
    }
    if (engine::GameObject* blackout = blackoutWindows.Get())
        DefaultAnimation()->AddProcess(blackout, false, EnTypeUI::WINDOW);
    // All entries are recorded, not just the top, because a covered window may still be active if
    // its own fade-out was dropped.
    closedWindows.insert(closedWindows.end(), windows.begin(), windows.end());
    windows.clear();
    ScheduleSettle();
    if (ChangeView.HasSubscribers()) ChangeView.Raise();
}

// With the default 0.2 s the check comes after 0.3 s, later than a window fade needs. Calls are
// not merged: each adds its own timer, so SettleView may run several times and must cope with
// finding nothing to do. The callback captures this, which is why the sequence is bound to the
// manager.
void UIManager::ScheduleSettle() {
    engine::Tweens::Sequence().AppendInterval(timeAnimationWindow * 1.5f).OnComplete([this] { SettleView(); }).SetTarget(this);
}

void UIManager::SettleView() {
    UIDefaultAnimation* fades = DefaultAnimation();
    // With the list empty, the opacities read below are end values and the fades requested below
    // are not dropped. Any running fade postpones the check, a banner's included.
    if (fades->ProcessCount() > 0) {
        ScheduleSettle();  // not over yet
        return;
    }
    auto ownAnimation = [](const engine::GameObject& _w) { return _w.GetComponent<UIOverrideAnimation>() != nullptr; };
    // The two tests differ in between: an active element at opacity 0.5 is not inView, so it is
    // shown if wanted, but it is visible, so it is put away if unwanted.
    auto inView = [](const engine::GameObject& _w) {
        const auto* group = _w.GetComponent<engine::CanvasGroup>();
        return _w.activeSelf() && (!group || group->alpha == 1.0f);
    };
    // An element left active at opacity 0 (a fade of necessity that found no group) shows nothing.
    auto visible = [](const engine::GameObject& _w) {
        const auto* group = _w.GetComponent<engine::CanvasGroup>();
        return _w.activeSelf() && (!group || group->alpha > 0.0f);
    };
    for (size_t i = 0; i < windows.size(); ++i) {
        engine::GameObject* w = windows[i].Get();
        if (!w || ownAnimation(*w)) continue;
        // Position in the stack decides: of three windows only index 2 is top, and the other two
        // are hidden if still active.
        const bool top = i + 1 == windows.size();
        if (top && !inView(*w)) ShowElement(*w, EnTypeUI::WINDOW, nullptr);
        if (!top && w->activeSelf()) HideElement(*w, EnTypeUI::WINDOW);
    }
    for (const engine::Ref<engine::GameObject>& ref : closedWindows) {
        engine::GameObject* w = ref.Get();
        if (!w || ownAnimation(*w) || !w->activeSelf()) continue;
        // A window closed and then reopened is in both lists and must stay. One closed twice is
        // listed twice; the second hide request meets the fade started by the first and is
        // dropped.
        if (std::any_of(windows.begin(), windows.end(), [w](const auto& _open) { return _open.Get() == w; })) continue;
        HideElement(*w, EnTypeUI::WINDOW);
    }
    closedWindows.clear();
    // The blackout's fade-out is dropped likewise when the last window closes as it opens; left in
    // view, it would take every tap of the screen under it.
    if (engine::GameObject* blackout = blackoutWindows.Get(); blackout && windows.empty() && blackout->activeSelf())
        fades->AddProcess(blackout, false, EnTypeUI::WINDOW);

    // A screen asked for again as it fades out keeps fading out, and the one left keeps fading in
    // (two screen changes within one transition). The current screen fades in; what is in view but
    // should not be goes at once, leaving the taps to the screen in front.
    engine::GameObject* screen = currentScreen.Get();
    // No callback is passed on: the one given to ShowScreen is not kept, so this repeated
    // transition does not run it.
    if (screen && !ownAnimation(*screen) && !inView(*screen)) ShowElement(*screen, EnTypeUI::SCREEN, nullptr);
    // Opacity goes to 0 along with the deactivation so that a later AddProcessOfNecessity, which
    // fades in only from exactly 0, can bring the element back.
    auto putAway = [](engine::GameObject& _w) {
        if (auto* group = _w.GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
        _w.SetActive(false);
    };
    for (const engine::Ref<engine::GameObject>& ref : leftScreens) {
        engine::GameObject* w = ref.Get();
        // A screen that was left and returned to is listed here while being the current one, hence
        // the comparison with screen.
        if (w && w != screen && !ownAnimation(*w) && visible(*w)) putAway(*w);
    }
    leftScreens.clear();
    if (engine::GameObject* back = background.Get(); back && screen) {
        const ScreenBackground* wanted = screen->GetComponent<ScreenBackground>();
        if (wanted && !inView(*back)) {
            wanted->SetBackground(back);
            // AddProcess is used because the variant of necessity would refuse a background whose
            // opacity is not exactly 0.
            fades->AddProcess(back, true, EnTypeUI::SCREEN);
        } else if (!wanted && visible(*back)) {
            putAway(*back);
        }
    }
}

// ---------------------------------------------------------------- notification

void UIManager::ShowNotificationLocal(const std::string& _text, std::shared_ptr<engine::Sprite> _icon) {
    Notification* banner = notification.Get();
    if (!banner) return;
    // Text and icon change at once even while the banner is in view or fading; only the fade
    // request that follows can be dropped.
    banner->SetText(_text, std::move(_icon));
    ShowElement(banner->gameObject(), EnTypeUI::NOTIFICATION, nullptr);
    engine::EventTrace::Emit("notification", [&](nlohmann::json& j) { j["text"] = _text; });

    // Each banner gets its own timer and none is cancelled: an earlier timer may hide a later banner.
    // Bound to the manager, so a timer does not outlive it.
    engine::Tweens::Sequence().AppendInterval(timeNotification).OnComplete([] { HideNotification(); }).SetTarget(this);
}

void UIManager::HideNotificationLocal() {
    if (Notification* banner = notification.Get()) HideElement(banner->gameObject(), EnTypeUI::NOTIFICATION);
}

}  // namespace Brelk::UI
