// The screen and window manager: one current screen, a stack of windows over it, one notification
// banner, a shared background behind screens and a blackout behind windows. Every change is animated
// (UIDefaultAnimation or an element's UIOverrideAnimation) and announced to subscribers.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/render/Texture.h"
#include "framework/Singleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Brelk::UI {

class UIDefaultAnimation;
class Notification;

// UIManager: single instance (Singleton<UIManager>) on the root object of the interface, next to its
// UIDefaultAnimation and root CanvasGroup. Owns the current-screen reference and the window stack;
// the screens, windows, background, blackout and notification are scene objects it only refers to.
class UIManager : public Brelk::Singleton<UIManager> {
public:
    // Selects the duration of a transition.
    enum class EnTypeUI { SCREEN = 0, WINDOW = 1, NOTIFICATION = 2 };

    // The wished state of a shared element (back button, money counter, settings button) while a
    // screen is shown. The manager passes it through unchanged; its meaning is the subscriber's.
    // Handed to subscribers by pointer for the duration of the call only (none: no wish).
    struct ElementState {
        enum class EnTypeShow { SHOW = 0, HIDE = 1, CUSTOM = 2 };
        EnTypeShow ShowType = EnTypeShow::SHOW;
        engine::Color ColorElement = engine::Color::White();
        std::shared_ptr<engine::Sprite> SpriteElement;

        ElementState& SetShow(EnTypeShow _showType) {
            ShowType = _showType;
            return *this;
        }
        ElementState& SetColor(engine::Color _color) {
            ColorElement = _color;
            return *this;
        }
        ElementState& SetSprite(std::shared_ptr<engine::Sprite> _sprite) {
            SpriteElement = std::move(_sprite);
            return *this;
        }
    };
    using EnTypeShow = ElementState::EnTypeShow;

    // --- scene data (construction defaults) ---
    bool showMainScreenOnStart = true;
    engine::Ref<engine::GameObject> mainScreen;
    engine::Ref<engine::GameObject> background;       // carries the shared background Image
    engine::Ref<engine::GameObject> blackoutWindows;  // dimming layer while any window is open
    engine::Ref<Notification> notification;           // may be missing: notifications are then no-ops
    float timeNotification = 1.0f;
    float timeAnimationScreen = 0.2f;
    float timeAnimationWindow = 0.2f;
    float timeAnimationNotification = 0.2f;

    // --- view-change callbacks, raised in the order back, settings, money, then ChangeView ---
    engine::Signal<const ElementState*> OnChangeViewBack;
    engine::Signal<const ElementState*> OnChangeViewMoney;
    engine::Signal<const ElementState*> OnChangeViewSettings;
    engine::Signal<> ChangeView;

    // --- class-level operations: forward to the single instance ---
    static void ShowScreen(engine::GameObject* _screen, const ElementState* _viewBack = nullptr,
                           const ElementState* _viewMoney = nullptr, const ElementState* _viewSettings = nullptr,
                           std::function<void()> _func = nullptr);
    // A window already in the stack (in view or covered) is not shown again: the call changes nothing.
    static void ShowWindow(engine::GameObject* _window);
    static void HideWindow();
    static void HideAllWindows();
    static void BackToMainScreen(std::function<void()> _func = nullptr);
    static void ShowNotification(const std::string& _text, std::shared_ptr<engine::Sprite> _icon = nullptr);
    static void HideNotification();
    // Whether the screen in view is the main screen.
    static bool IsSelectedMainScreen();

    // --- instance operations ---
    void ShowScreenLocal(engine::GameObject* _screen, const ElementState* _viewBack, const ElementState* _viewMoney,
                         const ElementState* _viewSettings, std::function<void()> _func);
    void ShowWindowLocal(engine::GameObject* _window);
    void HideWindowLocal();
    void HideAllWindowsLocal();
    void BackToMainScreenLocal(std::function<void()> _func);
    void ShowNotificationLocal(const std::string& _text, std::shared_ptr<engine::Sprite> _icon);
    void HideNotificationLocal();

    engine::GameObject* CurrentScreen() const { return currentScreen.Get(); }
    int GetCountWindowInStack() const { return static_cast<int>(windows.size()); }
    // The window stack, bottom first (the last is in view).
    const std::vector<engine::Ref<engine::GameObject>>& WindowStack() const { return windows; }
    // The fade engine on this object; added (with a warning) when the object carries none.
    UIDefaultAnimation* DefaultAnimation();
    // Transition duration of a kind: timeAnimationNotification, timeAnimationWindow, or
    // timeAnimationScreen for every other value.
    float TimeAnimation(EnTypeUI _typeUI) const;

protected:
    void Awake() override;
    void Start() override;

private:
    // Shows or hides one element: through its UIOverrideAnimation when it has one, else by a fade.
    void ShowElement(engine::GameObject& _element, EnTypeUI _typeUI, std::function<void()> _func);
    void HideElement(engine::GameObject& _element, EnTypeUI _typeUI);
    // A fade asked for while another of the same element runs is dropped (the fade engine's rule), so
    // quick changes of the stack (a window closed during its own fade-in, one uncovered during its
    // fade-out) can leave the top window out of view, or a closed one in view; quick changes of the
    // screen likewise. Once the fades are over, the view is brought in line: the top window in view,
    // the others not, the blackout out of view with no window open, the current screen and the
    // background it asks for in view, the screens left out of view.
    void ScheduleSettle();
    void SettleView();

    engine::Ref<UIDefaultAnimation> defaultAnimation;
    engine::Ref<engine::GameObject> currentScreen;
    std::vector<engine::Ref<engine::GameObject>> windows;  // bottom first; back() is in view
    std::vector<engine::Ref<engine::GameObject>> closedWindows;  // taken off the stack since the last settle
    std::vector<engine::Ref<engine::GameObject>> leftScreens;    // screens left since the last settle
};

}  // namespace Brelk::UI
