// The tutorial's part of the scene "Main": the pointing hands over the game screen's buttons and the
// tutorial manager with its thresholds.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

class BottleManager;
class GameScreen;
class TutorialManager;

namespace scenes {

// What the tutorial's builder made: the manager and its hands (inactive until a lesson shows them).
struct TutorialParts {
    TutorialManager* tutorial = nullptr;
    std::vector<engine::GameObject*> hands;
};

// The two pictures of a pointing hand: the finger raised (0) and pressing (1). Every call makes new
// texture assets, owned by the returned sprites.
std::shared_ptr<engine::Sprite> BuildHandSprite(bool _pressed);
// Draws both hand pictures now and keeps them: every later BuildHandSprite shares them. For a
// process that forks sessions of the game (the balance lab).
void DrawHandsAhead();

// Builds the hands as the last children of `_gameScreen` (so they draw above its buttons, catching
// no touches) and the tutorial manager "tutorial_manager" pointing at the three drink button elements,
// the game screen's shelf buttons (through `_screen`) and the rack. Call it once the game screen's
// component and elements exist. Missing arguments are logged and left out.
TutorialParts BuildTutorial(engine::Engine& _e, engine::GameObject* _gameScreen, GameScreen* _screen,
                            engine::GameObject* _buttonMilk, engine::GameObject* _buttonCoffee,
                            engine::GameObject* _buttonSyrup, BottleManager* _rack);

}  // namespace scenes
