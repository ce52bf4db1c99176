#include "framework/ui/UIManager.h"

#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"

namespace Brelk::UI {

namespace {

nlohmann::json ObjectName(const engine::GameObject* _object) {
    if (!engine::Alive(_object)) return nullptr;
    return _object->Name();
}

nlohmann::json StateJson(const UIManager::ElementState* _state) {
    if (!_state) return nullptr;
    return static_cast<int>(_state->ShowType);
}

}  // namespace

void UIManager::ShowScreen(engine::GameObject* _screen, const ElementState* _viewBack, const ElementState* _viewMoney,
                           const ElementState* _viewSettings, std::function<void()> _func) {
    Instance()->ShowScreenLocal(_screen, _viewBack, _viewMoney, _viewSettings, std::move(_func));
}

void UIManager::ShowWindow(engine::GameObject* _window) {
    Instance()->ShowWindowLocal(_window);
}

void UIManager::HideWindow() {
    Instance()->HideWindowLocal();
}

void UIManager::ShowScreenLocal(engine::GameObject* _screen, const ElementState* _viewBack,
                                const ElementState* _viewMoney, const ElementState* _viewSettings,
                                std::function<void()> _func) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "UIManager.ShowScreen";
        j["args"] = nlohmann::json::array({ObjectName(_screen), StateJson(_viewBack), StateJson(_viewMoney),
                                           StateJson(_viewSettings), static_cast<bool>(_func)});
    });
}

void UIManager::ShowWindowLocal(engine::GameObject* _window) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "UIManager.ShowWindow";
        j["args"] = nlohmann::json::array({ObjectName(_window)});
    });
}

void UIManager::HideWindowLocal() {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "UIManager.HideWindow";
        j["args"] = nlohmann::json::array();
    });
}

}  // namespace Brelk::UI
