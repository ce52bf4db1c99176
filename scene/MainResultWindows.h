// The result windows of the scene "Main": the complete window with its percent bar, and the win and
// lose windows with their result cards and buttons.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

class CameraController;
class CompleteWindow;
class FinishWindowAnimation;
class LoseWindow;
class WinWindow;

namespace scenes {

// What the rest of the scene needs of the result windows: each window's root object (inactive, with
// its CanvasGroup) and its components. Borrowed: the scene owns them.
struct ResultWindowParts {
    engine::GameObject* completeObject = nullptr;
    CompleteWindow* completeWindow = nullptr;
    engine::GameObject* winObject = nullptr;
    WinWindow* winWindow = nullptr;
    FinishWindowAnimation* winAnimation = nullptr;
    engine::GameObject* loseObject = nullptr;
    LoseWindow* loseWindow = nullptr;
    FinishWindowAnimation* loseAnimation = nullptr;
};

// Builds the three windows as the last children of `_uiRoot` (drawn over what is already there),
// each stretched over the interface and inactive. The win and lose windows lead to `_menuScreen` and
// move `_camera` to the menu; either may be nullptr (the step is then skipped).
ResultWindowParts BuildResultWindows(engine::Engine& _e, engine::GameObject* _uiRoot, engine::GameObject* _menuScreen,
                                     CameraController* _camera);

}  // namespace scenes
