// The game screen: the three drink buttons held to pour, the two rows of bottle-choice buttons, the
// target-drink button and the menu button. It keeps no game state of its own.
#pragma once

#include "gameplay/PlayerInput.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

#include <vector>

class BottleManager;
class CameraController;
class GameManager;

// GameScreen: a component on the game screen's root object. Turns presses into the round controller's
// tap flags, rack calls, a sound and a vibration, and screen changes through the UI manager. Every
// field is a borrowed scene reference (a missing one is skipped); subscriptions are never removed.
class GameScreen : public engine::Component {
public:
    engine::Ref<BottleManager> bottleManager;
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::Button> buttonTargetDrink;
    engine::Ref<engine::GameObject> targetDrinkScreen;
    engine::Ref<engine::Button> buttonMenu;
    engine::Ref<engine::GameObject> menuScreen;
    // Button i chooses milk (syrup) choice i.
    std::vector<engine::Ref<engine::Button>> buttonsSelectMilk;
    std::vector<engine::Ref<engine::Button>> buttonsSelectSyrup;
    engine::Ref<PlayerInput> buttonMilk;
    engine::Ref<PlayerInput> buttonCoffee;
    engine::Ref<PlayerInput> buttonSyrup;

    // The tutorial's menu-button threshold when the tutorial does not say otherwise.
    static constexpr int kDefaultIndexShowButtonMenuInGame = 3;

    // Moves the camera to the target drink and shows the target-drink screen.
    void ButtonTargetDrink();
    // Abandons the level: interstitial request, menu screen with the money bar, camera to the menu,
    // level cleared, tap sound.
    void ButtonMenu();

    // Ends every drink press in progress (each raises its release): nothing pours into a cup that
    // is no longer in view.
    void ReleaseDrinks();

    // Whether a press of the button would do something now: false for a shelf button whose slot holds
    // no bottle (the keys' focus passes it by); true for every other button.
    bool Offers(const engine::Button& _button) const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    // Shows the menu button unless the tutorial hides it at the round controller's level.
    void UpdateMenuButton();
    // The press and release handlers of one drink button.
    void SubscribeDrink(const engine::Ref<PlayerInput>& _input, void (GameManager::*_setFlag)(bool),
                        engine::Ref<engine::GameObject> BottleManager::*_button);
};
