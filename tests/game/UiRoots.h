// The screens and windows the interface manager holds: the children of its object named
// "screen_..." and "window_...", in their order.
#pragma once

#include "engine/core/GameObject.h"

#include <vector>

namespace game_test {

struct ScreensAndWindows {
    std::vector<engine::GameObject*> screens;
    std::vector<engine::GameObject*> windows;
};

inline ScreensAndWindows ScreensAndWindowsOf(engine::GameObject& _root) {
    ScreensAndWindows out;
    for (int i = 0; i < _root.childCount(); ++i) {
        engine::GameObject* child = _root.GetChild(i);
        if (child->Name().starts_with("screen_")) out.screens.push_back(child);
        if (child->Name().starts_with("window_")) out.windows.push_back(child);
    }
    return out;
}

}  // namespace game_test
