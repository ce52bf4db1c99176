// The menu's part of the scene "Main": the menu screen with its buttons, the two room improvement
// lines with their pieces of the room, and simple stand-in screens and windows for the places the
// menu leads to that are not built yet (the cup shop, the room view, the settings, the gift and the
// not-enough-money window).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <string>

class CameraController;
class MenuScreen;
class SpawnerImprovementObjects;

namespace scenes {

// StandInPanel: a component on a stand-in screen or window. Each time it becomes active it reports
// `call` (the menu operation that opened it) to the event trace as a "seam" record. Owns its text.
class StandInPanel : public engine::Component {
public:
    std::string call;

protected:
    void OnEnable() override;
};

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

// Builds the menu screen and the stand-in screens as children of `_uiRoot`, placed before
// `_blackout` (when given) so that windows dim them; the stand-in windows after it, so that they
// draw above it. The improvement lines and their pieces go under `_room` (the scene root when none).
// `_gameScreen` is where the start button leads; `_camera` moves with the menu's buttons.
MenuParts BuildMenu(engine::Engine& _e, engine::GameObject* _uiRoot, engine::GameObject* _gameScreen,
                    CameraController* _camera, engine::GameObject* _room, engine::GameObject* _blackout);

}  // namespace scenes
