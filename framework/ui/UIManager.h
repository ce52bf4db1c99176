// The screen and window manager. This is a stand-in that only reports each call to the event trace
// (type "seam"); it shows and hides nothing.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "framework/Singleton.h"

#include <functional>
#include <memory>

namespace engine {
class GameObject;
}

namespace Brelk::UI {

// UIManager: stand-in single instance; borrows the screens and windows it is given, owns nothing.
class UIManager : public Brelk::Singleton<UIManager> {
public:
    // The wished state of a shared element (back, money, settings) while a screen is shown.
    struct ElementState {
        enum class EnTypeShow { SHOW = 0, HIDE = 1, CUSTOM = 2 };
        EnTypeShow ShowType = EnTypeShow::SHOW;
        engine::Color ColorElement = engine::Color::White();
        std::shared_ptr<engine::Sprite> SpriteElement;
    };

    static void ShowScreen(engine::GameObject* _screen, const ElementState* _viewBack = nullptr,
                           const ElementState* _viewMoney = nullptr, const ElementState* _viewSettings = nullptr,
                           std::function<void()> _func = nullptr);
    static void ShowWindow(engine::GameObject* _window);
    static void HideWindow();

    void ShowScreenLocal(engine::GameObject* _screen, const ElementState* _viewBack, const ElementState* _viewMoney,
                         const ElementState* _viewSettings, std::function<void()> _func);
    void ShowWindowLocal(engine::GameObject* _window);
    void HideWindowLocal();
};

}  // namespace Brelk::UI
