// The menu's part of the scene "Main": the menu screen with its buttons, the two room improvement
// lines with their pieces of the room, and the screens and windows the menu leads to (the cup shop,
// the room view, the settings, the gift and the not-enough-money window), each from its own builder.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <string>

class CameraController;
class MenuScreen;
class SpawnerImprovementObjects;

namespace scenes {

// What the menu's builder made. Every screen and window starts inactive.
struct MenuParts {
    engine::GameObject* menuScreen = nullptr;  // "screen_menu", the UI manager's main screen
    MenuScreen* menu = nullptr;
    SpawnerImprovementObjects* furniture = nullptr;
    SpawnerImprovementObjects* stikers = nullptr;
    engine::GameObject* capShopScreen = nullptr;
    engine::GameObject* viewScreen = nullptr;
    engine::GameObject* settingsWindow = nullptr;
    engine::GameObject* giftWindow = nullptr;
    engine::GameObject* notEnoughMoneyWindow = nullptr;
};

// Builds the menu screen and the screens it opens as children of `_uiRoot`, placed before
// `_blackout` (when given) so that windows dim them; its windows after it, so that they draw above
// it. The improvement lines and their pieces go under `_room` (the scene root when none).
// `_gameScreen` is where the start button leads; `_camera` moves with the menu's buttons.
MenuParts BuildMenu(engine::Engine& _e, engine::GameObject* _uiRoot, engine::GameObject* _gameScreen,
                    CameraController* _camera, engine::GameObject* _room, engine::GameObject* _blackout);

}  // namespace scenes
